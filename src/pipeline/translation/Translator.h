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
//
// Any callback may cancel, start new work or destroy the translator. A
// destroyed translator calls nothing more: its running chunks end without
// their onDone.
#include "foundation/Clock.h"
#include "pipeline/translation/keys/ApiKeyCache.h"
#include "pipeline/translation/exchange/DirectRequest.h"
#include "pipeline/translation/exchange/TranslateFailure.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class TranslationExchange;
struct ExchangeOutcome;
namespace HTTPFailurePolicy {
struct Report;
}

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
    // 400 clears, for the life of the translator, the first of them that this
    // very request sent (see DirectRequest).
    bool useReasoningEffort = true;
    bool usePriority = true;
    bool useTemperature = true;
    // Base of the chat-completions API.
    QString chatCompletionsURL;

    // Where the direct mode reads the user's key (by default the keyring). The
    // source runs on a worker thread; the key is kept until the API refuses it
    // (401), and an empty key sends nothing. Setting a source forgets the key.
    void setKeySource(std::function<QString()> source);

    // Translates `chunk` with `previous` (the source of the chunk before) as
    // context. `onDelta` gets the whole translation so far each time it grows;
    // `onDone` is called exactly once: with the translation, or with nothing
    // when there was nothing to translate, the request failed or was cancelled.
    // A translation that grows past TranslationText::translationCap of the
    // chunk is refused at once (its stream is stopped): it fails with the
    // status "翻译失败：译文过长", and `onDelta` gets the empty text just before
    // `onDone`, so that no part of it is kept.
    void translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                   DoneCallback onDone);
    // Opens the connection before the first chunk; the answer is ignored.
    void warmup();
    // Cancels the running request of one chunk, if any (every run of that id).
    void cancel(const QUuid& id);
    // Cancels every running request; each ends with one onDone without a result.
    void cancelAll();

    // The network access shared by the translator and the sign-in client:
    // created on first use on the calling (main) thread, never follows redirects.
    static QNetworkAccessManager* session();

    // How many chunks / part requests are registered as running.
    int runningGroups() const { return int(m_groups.size()); }
    int runningParts() const { return int(m_tasks.size()); }

    struct Handle;
    struct Group;
    struct PartArgs;

private:
    bool onOwnThread() const;
    DirectRequest::Options directOptions() const;
    void runGroup(const std::shared_ptr<Group>& group);
    void finishGroup(std::shared_ptr<Group> group, const std::optional<QString>& result);
    void startPart(const std::shared_ptr<PartArgs>& args, DirectRequest::Options options);
    void sendDirect(const std::shared_ptr<PartArgs>& args, DirectRequest::Options options, const QString& key,
                    TranslationExchange* exchange);
    void endPart(const std::shared_ptr<PartArgs>& args, const Handle* handle, bool direct,
                 const ExchangeOutcome& outcome);
    void unregisterPart(const QUuid& id, const Handle* handle);
    void sendWarmup(const QString& key);
    void drainWarmup(QNetworkReply* reply);

    // Reports, then ends the part with `result`. Every call out may destroy
    // the translator; nothing after it touches the translator unless alive.
    void deliver(const HTTPFailurePolicy::Report& report, std::shared_ptr<PartArgs> args,
                 const std::optional<QString>& result);

    Clock& m_clock;
    ApiKeyCache m_key;
    // A chunk id given again while its first run goes on names both runs.
    QMultiHash<QUuid, std::shared_ptr<Handle>> m_tasks;  // running part request of each chunk
    QMultiHash<QUuid, std::shared_ptr<Handle>> m_groups; // running loop over each chunk's parts
};
