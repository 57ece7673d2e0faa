#include "pipeline/translation/Translator.h"

#include "foundation/L10n.h"
#include "pipeline/translation/BoundedLineReader.h"
#include "pipeline/text/GraphemeText.h"
#include "pipeline/translation/HTTPFailurePolicy.h"
#include "pipeline/translation/Keychain.h"
#include "pipeline/translation/TextTrim.h"
#include "pipeline/translation/TranslationStream.h"
#include "pipeline/text/TranslationText.h"
#include "platform/ServiceEndpoints.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIdleTimeout = 15.0;        // no data for this long ends a request
constexpr double kTotalTimeout = 30.0;       // the whole exchange, streaming included
constexpr double kWarmupIdleTimeout = 60.0;
constexpr qsizetype kErrorBodyCharacters = 8192;
constexpr int kGlossaryLines = 80;
constexpr qsizetype kGlossaryCharacters = 4000;
constexpr int kMaxCompletionTokens = 400;

QString localized(const QString& key)
{
    return trAny(key);
}

QString localized(const QString& key, const QVariant& argument)
{
    return fillPlaceholders(trAny(key), {argument});
}

// Time limits of one exchange, watched on the injected clock.
struct Deadline {
    double started = 0;
    double lastActivity = 0;
    double idle = kIdleTimeout;
    double total = kTotalTimeout;
    bool over = false;
    std::function<void()> onExpire;
};

QCoro::Task<> watchDeadline(Clock& clock, std::shared_ptr<Deadline> deadline)
{
    for (;;) {
        if (deadline->over)
            co_return;
        const double due = std::min(deadline->lastActivity + deadline->idle, deadline->started + deadline->total);
        const double now = clock.uptime();
        if (now >= due) {
            deadline->over = true;
            if (deadline->onExpire)
                deadline->onExpire();
            co_return;
        }
        const auto wait = std::max<qint64>(1, qint64(std::ceil((due - now) * 1000.0)));
        co_await clock.sleepFor(std::chrono::milliseconds(wait));
    }
}

std::shared_ptr<Deadline> startDeadline(Clock& clock, double idle, double total)
{
    auto deadline = std::make_shared<Deadline>();
    deadline->started = deadline->lastActivity = clock.uptime();
    deadline->idle = idle;
    deadline->total = total;
    watchDeadline(clock, deadline);
    return deadline;
}

void setJsonBody(QNetworkRequest& request)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
}

void setBearer(QNetworkRequest& request, const QString& credential)
{
    request.setRawHeader("Authorization", "Bearer " + credential.toUtf8());
}

QNetworkRequest baseRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Errors that Qt derives from a non-200 HTTP status rather than from the transport.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499);
}

// Ends a reply that is still running. A reply that already carries the error
// of its HTTP status is deleted rather than aborted (Qt would report a second
// error): its signals to `receiver` are cut and true is returned. Otherwise it
// finishes at once.
bool stopReply(QNetworkReply* reply, QObject* receiver)
{
    if (reply->error() == QNetworkReply::NoError) {
        reply->abort();
        return false;
    }
    QObject::disconnect(reply, nullptr, receiver, nullptr);
    reply->deleteLater();
    return true;
}

} // namespace

struct Translator::Handle {
    bool cancelled = false;
    std::function<void()> onCancel;

    void cancel()
    {
        if (cancelled)
            return;
        cancelled = true;
        if (onCancel) {
            auto action = std::move(onCancel);
            onCancel = nullptr;
            action();
        }
    }
};

struct Translator::Group {
    QUuid id;
    QStringList parts;
    QString previous;
    DeltaCallback onDelta;
    DoneCallback onDone;
    std::shared_ptr<Handle> handle = std::make_shared<Handle>();
    std::weak_ptr<Handle> currentPart;
    QString full;
    qsizetype next = 0;
    bool ended = false;
};

struct Translator::PartArgs {
    QUuid id;
    QString text;
    QString context;
    std::function<bool()> groupCancelled;
    DeltaCallback onDelta;
    DoneCallback onEnd;
    std::function<void(const std::shared_ptr<Handle>&)> attach;
};

struct Translator::TransportError {
    enum class Kind { cancelled, noNetwork, timedOut, network, other };
    Kind kind = Kind::other;
    QString description;

    static TransportError fromReply(const QNetworkReply* reply)
    {
        switch (reply->error()) {
        case QNetworkReply::OperationCanceledError:
            return {Kind::cancelled, {}};
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return {Kind::noNetwork, {}};
        case QNetworkReply::TimeoutError:
            return {Kind::timedOut, {}};
        default:
            return {Kind::network, reply->errorString()};
        }
    }
};

// One HTTP exchange for one part of a chunk: sends the request, reads the
// status, then either the event stream or the service's error body, and ends
// with exactly one call of the part's onEnd (unless it hands over to a repeated
// request on a 400). After its end it keeps draining the reply, so a finished
// connection can be reused, until the reply finishes or a limit is passed.
class Translator::Exchange : public QObject {
public:
    Exchange(Translator* translator, std::shared_ptr<PartArgs> args, std::shared_ptr<Handle> handle, bool direct)
        : QObject(translator)
        , m_translator(translator)
        , m_args(std::move(args))
        , m_handle(std::move(handle))
        , m_direct(direct)
    {
    }

    ~Exchange() override
    {
        if (m_deadline)
            m_deadline->over = true;
        if (m_reply) {
            m_reply->disconnect(this);
            delete m_reply;
        }
    }

    void start(const QNetworkRequest& request, const QByteArray& body)
    {
        if (m_handle->cancelled) {
            QMetaObject::invokeMethod(this, [this] { abortForCancel(); }, Qt::QueuedConnection);
            return;
        }
        m_deadline = startDeadline(m_translator->m_clock, kIdleTimeout, kTotalTimeout);
        m_deadline->onExpire = [self = QPointer<Exchange>(this)] {
            if (self)
                self->timeOut();
        };
        m_reply = Translator::session()->post(request, body);
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onMetaData(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    // The part's request was cancelled. Noticed while a 200 answer streams, it
    // ends quietly; before that it is reported as a cancellation.
    void abortForCancel()
    {
        if (m_phase == Phase::ended)
            return;
        if (m_phase != Phase::streaming)
            m_translator->report(std::nullopt, TransportError{TransportError::Kind::cancelled, {}});
        end(std::nullopt);
        abortReply();
    }

private:
    enum class Phase { sending, streaming, errorBody, ended };

    bool cancelled() const { return m_handle->cancelled || (m_args->groupCancelled && m_args->groupCancelled()); }

    void touch()
    {
        if (m_deadline)
            m_deadline->lastActivity = m_translator->m_clock.uptime();
    }

    void onMetaData()
    {
        if (m_phase == Phase::ended)
            return;
        touch();
        if (cancelled()) {
            abortForCancel();
            return;
        }
        takeStatus();
    }

    void onReadyRead()
    {
        if (m_phase != Phase::ended) {
            touch();
            if (cancelled()) {
                abortForCancel();
                return;
            }
            if (!takeStatus())
                return;
        }
        consume(m_reply->readAll());
    }

    void onFinished()
    {
        if (m_phase == Phase::ended) {
            deleteLater();
            return;
        }
        if (cancelled()) {
            abortForCancel();
            return;
        }
        takeStatus();
        consume(m_reply->readAll());
        if (m_phase == Phase::ended)
            return;

        const QNetworkReply::NetworkError error = m_reply->error();
        const bool statusError = m_status != 0 && m_status != 200 && isStatusError(error);
        if (error != QNetworkReply::NoError && !statusError) {
            endWithError(TransportError::fromReply(m_reply));
            return;
        }
        if (m_phase == Phase::sending) {
            // Finished without an HTTP status.
            if (m_direct)
                m_translator->report(std::nullopt, std::nullopt);
            end(std::nullopt);
            return;
        }
        if (auto last = m_reader.finish())
            bodyLines({*last});
        if (m_phase == Phase::streaming)
            finishStream();
        else if (m_phase == Phase::errorBody)
            finishErrorBody();
    }

    // Reads the status once it is known; returns whether it is.
    bool takeStatus()
    {
        if (m_phase != Phase::sending)
            return true;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        m_status = status.toInt();
        if (m_status == 200)
            m_phase = Phase::streaming;
        else if (m_direct)
            directStatus();
        else
            m_phase = Phase::errorBody;
        return true;
    }

    void consume(const QByteArray& data)
    {
        switch (m_phase) {
        case Phase::streaming:
        case Phase::errorBody: {
            if (data.isEmpty())
                return;
            QList<QString> lines;
            const bool withinLimits = m_reader.feed(data, lines);
            bodyLines(lines);
            if (!withinLimits && m_phase != Phase::ended)
                endWithError(TransportError{TransportError::Kind::other, trAny(QStringLiteral("服务器回应过长"))});
            break;
        }
        case Phase::ended:
            m_drained += data.size();
            if (m_drained > BoundedLineReader::defaultMaxBodyBytes)
                abortReply();
            break;
        case Phase::sending:
            break;
        }
    }

    void bodyLines(const QList<QString>& lines)
    {
        if (m_phase == Phase::streaming)
            streamLines(lines);
        else if (m_phase == Phase::errorBody)
            collectErrorLines(lines);
    }

    void streamLines(const QList<QString>& lines)
    {
        for (const QString& line : lines) {
            if (m_phase != Phase::streaming)
                return;
            if (cancelled()) {
                abortForCancel();
                return;
            }
            const qsizetype before = m_stream.text.size();
            m_stream.accept(line);
            if (m_stream.text.size() != before && m_args->onDelta)
                m_args->onDelta(m_stream.text);
            if (m_stream.done) {
                finishStream();
                return;
            }
        }
    }

    void finishStream()
    {
        if (cancelled()) {
            end(std::nullopt);
            return;
        }
        if (!m_stream.succeeded()) {
            m_translator->emitFailure(TranslateFailure::network(localized(QStringLiteral("部分字幕未翻译完成，可重试"))));
            end(std::nullopt);
            return;
        }
        end(m_stream.text.trimmed());
    }

    void collectErrorLines(const QList<QString>& lines)
    {
        for (const QString& line : lines) {
            m_errorText += line;
            m_errorCharacters += GraphemeText(line).size();
            if (m_errorCharacters > kErrorBodyCharacters) {
                finishErrorBody(); // the rest of the body is drained unread
                return;
            }
        }
    }

    void finishErrorBody()
    {
        if (m_phase == Phase::ended)
            return;
        std::optional<QString> code;
        const QJsonDocument doc = QJsonDocument::fromJson(m_errorText.toUtf8());
        if (doc.isObject()) {
            const QJsonValue error = doc.object().value(QLatin1String("error"));
            if (error.isString())
                code = error.toString();
        }
        m_translator->reportServiceStatus(m_status, code);
        end(std::nullopt);
    }

    // A direct request answered something other than 200; its body is not read.
    void directStatus()
    {
        Translator* t = m_translator;
        if (m_status == 400) {
            bool* option = t->usePriority ? &t->usePriority
                : t->useTemperature       ? &t->useTemperature
                : t->useReasoningEffort   ? &t->useReasoningEffort
                                          : nullptr;
            if (option) {
                *option = false;
                // The same part goes out again without that field; the new
                // request ends the part.
                stop();
                t->startPart(m_args);
                return;
            }
        }
        t->report(m_status, std::nullopt);
        end(std::nullopt);
    }

    void timeOut()
    {
        if (m_phase != Phase::ended)
            endWithError(TransportError{TransportError::Kind::timedOut, {}});
        abortReply();
    }

    void endWithError(const TransportError& error)
    {
        m_translator->report(std::nullopt, error);
        end(std::nullopt);
        abortReply();
    }

    // Leaves the registry and stops reporting; the reply may still drain.
    void stop()
    {
        if (m_phase == Phase::ended)
            return;
        m_phase = Phase::ended;
        m_translator->unregisterPart(m_args->id, m_handle.get());
        if (!m_reply || m_reply->isFinished())
            deleteLater();
    }

    void end(const std::optional<QString>& result)
    {
        if (m_phase == Phase::ended)
            return;
        stop();
        if (m_args->onEnd)
            m_args->onEnd(result);
    }

    // Only called once the exchange has ended.
    void abortReply()
    {
        if (!m_reply || m_reply->isFinished())
            return;
        if (stopReply(m_reply, this)) {
            m_reply = nullptr;
            deleteLater();
        }
        // otherwise the reply finishes at once and onFinished deletes this exchange
    }

    Translator* m_translator;
    std::shared_ptr<PartArgs> m_args;
    std::shared_ptr<Handle> m_handle;
    bool m_direct;
    Phase m_phase = Phase::sending;
    QNetworkReply* m_reply = nullptr;
    std::shared_ptr<Deadline> m_deadline;
    int m_status = 0;
    BoundedLineReader m_reader;
    TranslationStream m_stream;
    QString m_errorText;
    qsizetype m_errorCharacters = 0;
    qint64 m_drained = 0;
};

Translator::Translator(Clock& clock, QObject* parent)
    : QObject(parent)
    , proxyURL(ServiceEndpoints::serviceBaseUrl())
    , chatCompletionsURL(ServiceEndpoints::chatCompletionsBaseUrl())
    , loadKey([] { return Keychain::loadKey(); })
    , m_clock(clock)
{
}

// Running exchanges are children and go with the translator without reporting.
Translator::~Translator() = default;

QNetworkAccessManager* Translator::session()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return manager;
}

bool Translator::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void Translator::translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                           DoneCallback onDone)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(
            this,
            [this, id, chunk, previous, onDelta = std::move(onDelta), onDone = std::move(onDone)]() mutable {
                translate(id, chunk, previous, std::move(onDelta), std::move(onDone));
            },
            Qt::QueuedConnection);
        return;
    }

    const std::optional<QString> word = TranslationText::acknowledgement(chunk);
    const QStringList parts = TranslationText::parts(word ? *word : chunk);
    if (parts.isEmpty()) {
        if (onDone)
            onDone(std::nullopt);
        return;
    }

    auto group = std::make_shared<Group>();
    group->id = id;
    group->parts = parts;
    group->previous = previous;
    group->onDelta = std::move(onDelta);
    group->onDone = std::move(onDone);
    group->handle->onCancel = [weak = std::weak_ptr<Group>(group)] {
        if (auto g = weak.lock())
            if (auto part = g->currentPart.lock())
                part->cancel();
    };
    m_groups.insert(id, group->handle);
    QMetaObject::invokeMethod(this, [this, group] { runGroup(group); }, Qt::QueuedConnection);
}

// Requests the parts of one chunk strictly one after another.
void Translator::runGroup(const std::shared_ptr<Group>& group)
{
    const auto finish = [this](const std::shared_ptr<Group>& g, const std::optional<QString>& result) {
        if (g->ended)
            return;
        g->ended = true;
        const auto it = m_groups.constFind(g->id);
        if (it != m_groups.constEnd() && it->get() == g->handle.get())
            m_groups.erase(it);
        if (g->onDone)
            g->onDone(result);
    };

    if (group->ended)
        return;
    if (group->handle->cancelled) {
        finish(group, std::nullopt);
        return;
    }

    const qsizetype i = group->next;
    auto args = std::make_shared<PartArgs>();
    args->id = group->id;
    args->text = group->parts.at(i);
    args->context = i == 0 ? group->previous : group->parts.at(i - 1);
    args->groupCancelled = [handle = std::weak_ptr<Handle>(group->handle)] {
        const auto h = handle.lock();
        return h && h->cancelled;
    };
    args->onDelta = [group](const QString& text) {
        if (group->ended || !group->onDelta)
            return;
        group->onDelta(group->full.isEmpty() ? text : group->full + QLatin1Char(' ') + text);
    };
    args->onEnd = [this, group, finish](const std::optional<QString>& result) {
        if (group->handle->cancelled || !result) {
            finish(group, std::nullopt);
            return;
        }
        group->full = group->full.isEmpty() ? *result : group->full + QLatin1Char(' ') + *result;
        if (++group->next == group->parts.size())
            finish(group, group->full);
        else
            runGroup(group);
    };
    args->attach = [group](const std::shared_ptr<Handle>& part) { group->currentPart = part; };
    startPart(args);
}

void Translator::startPart(const std::shared_ptr<PartArgs>& args)
{
    QNetworkRequest request;
    QJsonObject body;
    const bool direct = !useProxy;

    if (!direct) {
        const QUrl url = ServiceEndpoints::endpoint(proxyURL, QStringLiteral("/translate"));
        if (url.isValid() && !ServiceEndpoints::mayCarryCredentials(url))
            qWarning("translator: refusing to send the session token over plain http to %s",
                     qPrintable(url.host()));
        if (sessionToken.isEmpty() || !url.isValid() || !ServiceEndpoints::mayCarryCredentials(url)) {
            emitFailure(TranslateFailure::unauthorized());
            if (args->onEnd)
                args->onEnd(std::nullopt);
            return;
        }
        request = baseRequest(url);
        setBearer(request, sessionToken);
        body.insert(QStringLiteral("chunk"), args->text);
        body.insert(QStringLiteral("target"), targetLanguage);
        if (!args->context.isEmpty())
            body.insert(QStringLiteral("previous"), TranslationText::context(args->context));
        if (!glossary.isEmpty())
            body.insert(QStringLiteral("glossary"), serviceGlossary(glossary));
    } else {
        const QString key = loadKey ? loadKey().trimmed() : QString();
        if (key.isEmpty()) {
            if (args->onEnd)
                args->onEnd(std::nullopt);
            return;
        }
        const QUrl url = ServiceEndpoints::endpoint(chatCompletionsURL, QStringLiteral("/v1/chat/completions"));
        if (!url.isValid() || !ServiceEndpoints::mayCarryCredentials(url)) {
            qWarning("translator: the chat-completions base is not a safe URL; nothing sent");
            if (args->onEnd)
                args->onEnd(std::nullopt);
            return;
        }
        request = baseRequest(url);
        setBearer(request, key);
        body.insert(QStringLiteral("model"), model);
        body.insert(QStringLiteral("stream"), true);
        body.insert(QStringLiteral("messages"),
                    QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                           {QStringLiteral("content"), systemPrompt(args->context)}},
                               QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                           {QStringLiteral("content"), args->text}}});
        body.insert(QStringLiteral("max_completion_tokens"), kMaxCompletionTokens);
        if (useReasoningEffort)
            body.insert(QStringLiteral("reasoning_effort"), QStringLiteral("none"));
        if (usePriority)
            body.insert(QStringLiteral("service_tier"), QStringLiteral("priority"));
        if (useTemperature)
            body.insert(QStringLiteral("temperature"), 0.2);
    }
    setJsonBody(request);

    auto handle = std::make_shared<Handle>();
    auto* exchange = new Exchange(this, args, handle, direct);
    handle->onCancel = [exchange = QPointer<Exchange>(exchange)] {
        if (exchange)
            QMetaObject::invokeMethod(
                exchange.data(), [exchange] { if (exchange) exchange->abortForCancel(); }, Qt::QueuedConnection);
    };
    m_tasks.insert(args->id, handle);
    if (args->attach)
        args->attach(handle);
    if (args->groupCancelled && args->groupCancelled())
        handle->cancel();
    exchange->start(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void Translator::unregisterPart(const QUuid& id, const Handle* handle)
{
    const auto it = m_tasks.constFind(id);
    if (it != m_tasks.constEnd() && it->get() == handle)
        m_tasks.erase(it);
}

void Translator::warmup()
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this] { warmup(); }, Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = nullptr;
    if (useProxy) {
        const QUrl url = ServiceEndpoints::endpoint(proxyURL, QStringLiteral("/health"));
        if (!url.isValid())
            return;
        reply = session()->get(baseRequest(url));
    } else {
        const QString key = loadKey ? loadKey().trimmed() : QString();
        if (key.isEmpty())
            return;
        const QUrl url = ServiceEndpoints::endpoint(chatCompletionsURL, QStringLiteral("/v1/chat/completions"));
        if (!url.isValid() || !ServiceEndpoints::mayCarryCredentials(url))
            return;
        QNetworkRequest request = baseRequest(url);
        setJsonBody(request);
        setBearer(request, key);
        const QJsonObject body{
            {QStringLiteral("model"), model},
            {QStringLiteral("messages"),
             QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("content"), QStringLiteral("hi")}}}},
            {QStringLiteral("max_completion_tokens"), 1},
        };
        reply = session()->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // The answer is ignored: read and dropped, within the usual limits.
    reply->setParent(this);
    auto deadline = startDeadline(m_clock, kWarmupIdleTimeout, kTotalTimeout);
    QPointer<QNetworkReply> guarded(reply);
    deadline->onExpire = [guarded] {
        if (guarded && !guarded->isFinished())
            stopReply(guarded, guarded);
    };
    auto received = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply, deadline, received] {
        deadline->lastActivity = m_clock.uptime();
        *received += reply->readAll().size();
        if (*received > BoundedLineReader::defaultMaxBodyBytes)
            stopReply(reply, reply);
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, deadline] {
        deadline->over = true;
        reply->deleteLater();
    });
}

void Translator::cancel(const QUuid& id)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, id] { cancel(id); }, Qt::QueuedConnection);
        return;
    }
    const std::shared_ptr<Handle> group = m_groups.take(id);
    const std::shared_ptr<Handle> part = m_tasks.take(id);
    if (group)
        group->cancel();
    if (part)
        part->cancel();
}

void Translator::cancelAll()
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this] { cancelAll(); }, Qt::QueuedConnection);
        return;
    }
    const auto groups = std::exchange(m_groups, {});
    const auto tasks = std::exchange(m_tasks, {});
    for (const auto& group : groups)
        group->cancel();
    for (const auto& task : tasks)
        task->cancel();
}

QString Translator::systemPrompt(const QString& previous) const
{
    QString prompt = QStringLiteral("You are a real-time meeting caption translation engine. "
                                    "Translate the given speech fragment into ")
        + targetLanguage + QStringLiteral(". Natural, conversational, concise. Output ONLY the translation.");
    static const char* const rules[] = {
        "Hard rules:",
        "- Translate exactly what is in the fragment. NEVER add, complete, guess or embellish. If the fragment is "
        "cut off mid-sentence, the translation must be cut off at the same point.",
        "- Do not carry over content from the previous segment; it is context for word sense only.",
        "- Never output brackets, quotes or placeholder symbols that are not in the source.",
        "- Keep proper nouns (company, product and personal names) in their original form.",
        "- The source comes from speech recognition and may contain mis-heard words; translate the most plausible "
        "intended meaning, but do not invent new topics.",
    };
    for (const char* rule : rules)
        prompt += QLatin1Char('\n') + QString::fromUtf8(rule);

    QStringList kept;
    QStringList mapped;
    int used = 0;
    for (const QString& raw : glossary.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString line = trimSpacesAndTabs(raw).toString();
        if (line.isEmpty())
            continue;
        if (used++ == kGlossaryLines)
            break;
        if (line.contains(u'→') || line.contains(QLatin1String("->")))
            mapped.append(line.replace(QLatin1String("->"), QStringLiteral("→")));
        else
            kept.append(line);
    }
    if (!kept.isEmpty() || !mapped.isEmpty()) {
        prompt += QStringLiteral("\nGlossary (speech recognition often misspells these; if a word in the source "
                                 "sounds like one of them, use the correct term):");
        if (!kept.isEmpty())
            prompt += QStringLiteral("\nKeep exactly as written, never translate: ") + kept.join(QStringLiteral(", "));
        if (!mapped.isEmpty())
            prompt += QStringLiteral("\nTranslate exactly as specified: ") + mapped.join(QStringLiteral("; "));
    }
    if (!previous.isEmpty())
        prompt += QStringLiteral("\nPrevious fragment (context only, already translated, do NOT translate or repeat it): ")
            + TranslationText::context(previous);
    return prompt;
}

QString Translator::serviceGlossary(const QString& glossary)
{
    QStringList lines = glossary.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > kGlossaryLines)
        lines.resize(kGlossaryLines);
    const GraphemeText joined(lines.join(QLatin1Char('\n')));
    return joined.size() > kGlossaryCharacters ? joined.mid(0, kGlossaryCharacters) : joined.string();
}

void Translator::report(std::optional<int> status, const std::optional<TransportError>& error)
{
    if (error) {
        QString text;
        switch (error->kind) {
        case TransportError::Kind::cancelled:
            emitFailure(TranslateFailure::cancelled());
            return;
        case TransportError::Kind::noNetwork:
            text = localized(QStringLiteral("无网络 · 字幕仅转写，恢复联网后自动继续翻译"));
            break;
        case TransportError::Kind::timedOut:
            text = localized(QStringLiteral("翻译请求超时"));
            break;
        case TransportError::Kind::network:
            text = localized(QStringLiteral("网络错误：%@"), error->description);
            break;
        case TransportError::Kind::other:
            text = localized(QStringLiteral("翻译失败：%@"), error->description);
            break;
        }
        emitFailure(TranslateFailure::network(text));
        emitStatus(text);
        return;
    }
    if (status) {
        const int s = *status;
        if (s == 401) {
            emitFailure(TranslateFailure::unauthorized());
            emitStatus(localized(QStringLiteral("API key 无效或已吊销 · 打开设置检查")));
        } else if (s == 429 || (s >= 500 && s <= 599)) {
            emitFailure(TranslateFailure::server(s));
            emitStatus(localized(QStringLiteral("翻译服务暂时故障（%@），稍后自动恢复"), s));
        } else {
            emitFailure(TranslateFailure::server(s));
            emitStatus(localized(QStringLiteral("翻译API错误 %@"), s));
        }
        return;
    }
    const QString text = localized(QStringLiteral("翻译失败：%@"), trAny(QStringLiteral("未知错误")));
    emitFailure(TranslateFailure::network(text));
    emitStatus(text);
}

void Translator::reportServiceStatus(int status, const std::optional<QString>& errorCode)
{
    if (status == 401) {
        emitStatus(localized(QStringLiteral("登录已过期，请重新登录")));
        emitFailure(TranslateFailure::unauthorized());
    } else if (status == 429) {
        emitStatus(localized(HTTPFailurePolicy::messageKey(429, errorCode), 429));
        emitFailure(errorCode && *errorCode == QLatin1String("rate_limited") ? TranslateFailure::rateLimited()
                                                                            : TranslateFailure::server(429));
    } else {
        emitStatus(localized(QStringLiteral("翻译服务错误 %@"), status));
        emitFailure(TranslateFailure::server(status));
    }
}

void Translator::emitFailure(const TranslateFailure& failure)
{
    if (onFailure)
        onFailure(failure);
}

void Translator::emitStatus(const QString& text)
{
    if (onStatus)
        onStatus(text);
}
