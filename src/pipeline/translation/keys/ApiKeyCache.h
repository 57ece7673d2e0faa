#pragma once
// The direct mode's API key, read from its source (the keyring, by default)
// on a worker thread and kept until it is forgotten: after the API refused
// it, or when the source changes. An empty key is not kept, so a key the
// user adds later is found by the next request.
//
// Main thread only; the source itself runs on the key pool's thread.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

class ApiKeyCache {
public:
    using Source = std::function<QString()>;

    explicit ApiKeyCache(Source source);
    ~ApiKeyCache();
    ApiKeyCache(const ApiKeyCache&) = delete;
    ApiKeyCache& operator=(const ApiKeyCache&) = delete;

    // Replaces the source and forgets the key.
    void setSource(Source source);
    // Reads the key again at the next use (requests already waiting get the
    // read in progress).
    void forget();

    // Calls `ready` with the key, trimmed (empty when there is none): at once
    // when it is kept, else on this thread once the source answered. `ready` is
    // dropped when `context` is gone by then.
    void withKey(QObject* context, std::function<void(const QString& key)> ready);

    // The one thread that reads keys: a slow keyring (an unlock prompt) holds
    // up key reads only, never the shared pool.
    static QThreadPool* pool();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
