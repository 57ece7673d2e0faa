#pragma once
// Streams the translation of one caption chunk, either from the product's
// service ("/translate", authorised by the session token) or, in the direct
// mode, from the chat-completions API with the user's own key.
//
// Threading: the translator lives on the thread that created it (the main
// thread) and every request runs there on Qt's event loop. translate(),
// warmup(), cancel() and cancelAll() may be called from any thread; calls from
// another thread are posted to the translator's thread. The configuration
// fields below belong to that thread: the owner writes them there, and each
// request copies what it needs when it is built, so a change affects only
// requests built afterwards. All callbacks are called on the translator's
// thread, never from inside translate() except for a chunk with nothing to
// translate.
#include "foundation/Clock.h"
#include "pipeline/translation/TranslateFailure.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

class Translator : public QObject {
    Q_OBJECT
public:
    using DeltaCallback = std::function<void(const QString& textSoFar)>;
    using DoneCallback = std::function<void(const std::optional<QString>& translation)>;

    explicit Translator(Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~Translator() override;

    // --- configuration (translator's thread only) ---
    QString model = QStringLiteral("gpt-5.6-luna");  // sent in the direct mode
    QString glossary;                                // one term per line; "a → b" maps a term
    QString targetLanguage = QStringLiteral("Simplified Chinese");
    std::function<void(const QString&)> onStatus;            // localised status text
    std::function<void(const TranslateFailure&)> onFailure;  // why a request failed
    bool useProxy = true;      // true: the service; false: the direct mode
    QString proxyURL;          // base of the service endpoints (the built-in base)
    QString sessionToken;      // bearer token of the signed-in session
    // Optional fields of direct requests. A server that rejects a request with
    // 400 clears them one by one for the life of the translator.
    bool useReasoningEffort = true;
    bool usePriority = true;
    bool useTemperature = true;
    // Base of the chat-completions API.
    QString chatCompletionsURL;
    // The user's key, read at every direct request and direct warm-up; an empty
    // key sends nothing.
    std::function<QString()> loadKey;

    // Translates `chunk` with `previous` (the source of the chunk before) as
    // context. `onDelta` gets the whole translation so far each time it grows;
    // `onDone` is called exactly once: with the translation, or with nothing
    // when there was nothing to translate, the request failed or was cancelled.
    void translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                   DoneCallback onDone);
    // Opens the connection before the first chunk; the answer is ignored.
    void warmup();
    // Cancels the running request of one chunk, if any.
    void cancel(const QUuid& id);
    // Cancels every running request; each ends with one onDone without a result.
    void cancelAll();

    // The direct mode's system message for a part whose context is `previous`.
    QString systemPrompt(const QString& previous) const;
    // The "glossary" field of a service request: the first 80 non-empty lines,
    // joined with line feeds, cut to 4000 characters.
    static QString serviceGlossary(const QString& glossary);

    // The network access shared by the translator and the sign-in client:
    // created on first use on the calling (main) thread, never follows redirects.
    static QNetworkAccessManager* session();

    // How many chunks / part requests are registered as running.
    int runningGroups() const { return int(m_groups.size()); }
    int runningParts() const { return int(m_tasks.size()); }

    struct Handle;
    struct Group;
    struct PartArgs;
    struct TransportError;
    class Exchange;

private:
    bool onOwnThread() const;
    void runGroup(const std::shared_ptr<Group>& group);
    void startPart(const std::shared_ptr<PartArgs>& args);
    void unregisterPart(const QUuid& id, const Handle* handle);

    // Failure reporting: an error alone, a status alone (direct mode), or
    // neither (a direct request without an HTTP answer).
    void report(std::optional<int> status, const std::optional<TransportError>& error);
    void reportServiceStatus(int status, const std::optional<QString>& errorCode);
    void emitFailure(const TranslateFailure& failure);
    void emitStatus(const QString& text);

    Clock& m_clock;
    QHash<QUuid, std::shared_ptr<Handle>> m_tasks;  // running part request of each chunk
    QHash<QUuid, std::shared_ptr<Handle>> m_groups; // running loop over each chunk's parts
};
