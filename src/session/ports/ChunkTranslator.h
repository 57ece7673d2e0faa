#pragma once
// What the session translates caption chunks with: the streaming translator, or a fake in tests.
#include "pipeline/translation/exchange/TranslateFailure.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class ChunkTranslator {
public:
    // What a session start copies into the translator (and the change
    // handlers of the preferences update one field at a time).
    struct Settings {
        QString model;
        QString glossary;
        QString targetLanguage;
        bool useProxy = true;
        QString proxyURL;
        QString sessionToken;
        bool operator==(const Settings&) const = default;
    };
    using DeltaCallback = std::function<void(const QString& textSoFar)>;
    using DoneCallback = std::function<void(const std::optional<QString>& translation)>;

    virtual ~ChunkTranslator() = default;
    virtual Settings settings() const = 0;
    virtual void setModel(const QString& model) = 0;
    virtual void setGlossary(const QString& glossary) = 0;
    virtual void setTargetLanguage(const QString& language) = 0;
    virtual void setUseProxy(bool useProxy) = 0;
    virtual void setProxyURL(const QString& url) = 0;
    virtual void setSessionToken(const QString& token) = 0;
    // Callbacks arrive on the main thread.
    virtual void setCallbacks(std::function<void(const QString&)> onStatus,
                              std::function<void(const TranslateFailure&)> onFailure) = 0;

    // `onDelta` gets the whole translation so far each time it changes (an
    // empty one withdraws what was shown: the answer was refused); `onDone`
    // is called once, with nothing when the translation failed.
    virtual void translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                           DoneCallback onDone) = 0;
    virtual void warmup() = 0;
    virtual void cancel(const QUuid& id) = 0;
    virtual void cancelAll() = 0;
};
