/*
 * Translates one caption chunk by splitting it into parts and requesting those parts strictly one
 * after another. Each part request goes through its own TranslationExchange, sent either to the
 * service's /translate endpoint or directly to chat completions with a key. Control runs from
 * translate() to a queued runGroup(), then startPart() (and sendDirect() once a key is known),
 * endPart() and deliver(). The part's onEnd then either starts the next part or calls
 * finishGroup(). Cancellation handles sit in m_groups and m_tasks under the chunk id, and a
 * group's handle forwards cancel() to its running part. After each call out, a QPointer check
 * stops any further work if a callback destroyed the translator.
 */
#include "pipeline/translation/Translator.h"

#include "pipeline/text/TranslationText.h"
#include "pipeline/translation/exchange/BoundedLineReader.h"
#include "pipeline/translation/exchange/ExchangeDeadline.h"
#include "pipeline/translation/exchange/HTTPFailurePolicy.h"
#include "pipeline/translation/keys/Keychain.h"
#include "pipeline/translation/exchange/ServiceRequest.h"
#include "pipeline/translation/exchange/TranslationExchange.h"
#include "platform/ServiceEndpoints.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {
// Seconds a warmup reply may stay silent before it is stopped. Its total time is bounded
// separately by TranslationExchange::totalTimeout.
constexpr double kWarmupIdleTimeout = 60.0;
}

// Cancellation token shared by a registry and the work it stops. cancel() sets the flag once and
// runs onCancel at most once, so repeated cancels from group and part paths are harmless.
struct Translator::Handle {
    bool cancelled = false;
    std::function<void()> onCancel;

    void cancel()
    {
        if (cancelled)
            return;
        cancelled = true;
        if (onCancel) {
            // The action is moved out and cleared before it runs, so a re-entrant cancel() or a
            // released handle cannot run it twice or destroy the std::function while it executes.
            auto action = std::move(onCancel);
            onCancel = nullptr;
            action();
        }
    }
};

// State of one chunk across all its parts. Every lambda built in runGroup holds a shared_ptr to
// it, so it outlives the translator's registry entry until the last part callback is gone.
struct Translator::Group {
    QUuid id;
    QStringList parts;
    QString previous;
    DeltaCallback onDelta;
    DoneCallback onDone;
    std::shared_ptr<Handle> handle = std::make_shared<Handle>();
    // Weak, so the group never keeps a finished part's handle alive. A group cancel reaches only
    // the part still running.
    std::weak_ptr<Handle> currentPart;
    qsizetype cap = 0;  // the longest translation accepted for the chunk
    QString full;       // the parts translated so far, joined by spaces
    QString streaming;  // what the running part has streamed so far
    // Index of the part to request next. It reaches parts.size() only when every part has
    // answered.
    qsizetype next = 0;
    bool refused = false; // a part grew past the cap: what was shown is withdrawn
    // Set once by finishGroup. Later deltas and repeated finishes are ignored.
    bool ended = false;
};

// Everything needed to send one part and to send it again. It is shared, so a retry after a 400
// reuses the same callbacks and text.
struct Translator::PartArgs {
    QUuid id;
    QString text;
    QString context;
    std::function<bool()> groupCancelled;
    DeltaCallback onDelta;
    DoneCallback onEnd;
    std::function<void(const std::shared_ptr<Handle>&)> attach;
    qsizetype textLimit = -1;    // the longest translation of this part accepted
    std::function<void()> onRefused; // the part's answer grew past its limit
    DirectRequest::Options sent; // the optional fields of the part's latest direct request
    bool direct = false;         // how the part was last sent, for its failure report
    QString sessionToken;
};

// The default key source reads the keychain. ApiKeyCache keeps whatever key it returns.
Translator::Translator(Clock& clock, QObject* parent)
    : QObject(parent)
    , proxyURL(ServiceEndpoints::serviceBaseUrl())
    , chatCompletionsURL(ServiceEndpoints::chatCompletionsBaseUrl())
    , m_clock(clock)
    , m_key([] { return Keychain::loadKey(); })
{
}

// Running exchanges are children and go with the translator without reporting.
Translator::~Translator() = default;

QNetworkAccessManager* Translator::session()
{
    // Parented to the application, so it lives until the application ends. If it is ever
    // destroyed, the QPointer turns null and the next call creates a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirect replies come back as they are instead of being followed.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return manager;
}

void Translator::setKeySource(std::function<QString()> source)
{
    m_key.setSource(std::move(source));
}

bool Translator::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

DirectRequest::Options Translator::directOptions() const
{
    // Aggregate order: priority, temperature, reasoning effort, as the Options fields are
    // declared.
    return {usePriority, useTemperature, useReasoningEffort};
}

void Translator::translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                           DoneCallback onDone)
{
    // Calls from another thread are reposted with copies of the strings and the moved callbacks,
    // then rerun here.
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(
            this,
            [this, id, chunk, previous, onDelta = std::move(onDelta), onDone = std::move(onDone)]() mutable {
                translate(id, chunk, previous, std::move(onDelta), std::move(onDone));
            },
            Qt::QueuedConnection);
        return;
    }

    // When TranslationText::acknowledgement yields a word, that word is split into parts in place
    // of the chunk.
    const std::optional<QString> word = TranslationText::acknowledgement(chunk);
    const QStringList parts = TranslationText::parts(word ? *word : chunk);
    // Nothing to translate: onDone runs synchronously with no result. This is the only callback
    // made from inside translate().
    if (parts.isEmpty()) {
        if (onDone)
            onDone(std::nullopt);
        return;
    }

    auto group = std::make_shared<Group>();
    group->id = id;
    group->parts = parts;
    // The cap comes from the whole chunk's length and is shared by all its parts.
    group->cap = TranslationText::translationCap(chunk.size());
    group->previous = previous;
    group->onDelta = std::move(onDelta);
    group->onDone = std::move(onDone);
    // Captures the group weakly, because the group owns this handle and a strong capture would
    // form a cycle.
    group->handle->onCancel = [weak = std::weak_ptr<Group>(group)] {
        if (auto g = weak.lock())
            if (auto part = g->currentPart.lock())
                part->cancel();
    };
    // Registered before the queued start, so a cancel() that comes first marks the handle and
    // runGroup then finishes with nothing.
    m_groups.insert(id, group->handle);
    // Queued, so no delta or onDone runs inside translate() itself.
    QMetaObject::invokeMethod(this, [this, group] { runGroup(group); }, Qt::QueuedConnection);
}

// Requests the parts of one chunk strictly one after another.
void Translator::runGroup(const std::shared_ptr<Group>& group)
{
    // A group that already ended, for example after a failed part, starts nothing more.
    if (group->ended)
        return;
    if (group->handle->cancelled) {
        finishGroup(group, std::nullopt);
        return;
    }

    // Always a valid index: a group with no parts never gets here, and onEnd calls runGroup only
    // while next < parts.size().
    const qsizetype i = group->next;
    auto args = std::make_shared<PartArgs>();
    args->id = group->id;
    args->text = group->parts.at(i);
    // The first part takes the previous chunk's source as context; each later part takes the part
    // before it.
    args->context = i == 0 ? group->previous : group->parts.at(i - 1);
    args->groupCancelled = [handle = std::weak_ptr<Handle>(group->handle)] {
        const auto h = handle.lock();
        return h && h->cancelled;
    };
    // The parts before this one, and the space that joins it to them, count
    // against the chunk's cap.
    args->textLimit = std::max<qsizetype>(group->cap - (i == 0 ? 0 : group->full.size() + 1), 0);
    // Each part streams from empty. The shown text is the finished parts plus this part's stream
    // so far.
    group->streaming.clear();
    args->onDelta = [group](const QString& added) {
        if (group->ended || !group->onDelta)
            return;
        group->streaming += added;
        const DeltaCallback onDelta = group->onDelta; // the callback may end the group's owner
        // For example, full "Hello" and streaming "wor" show "Hello wor".
        onDelta(group->full.isEmpty() ? group->streaming : group->full + QLatin1Char(' ') + group->streaming);
    };
    // Marks the group so finishGroup withdraws the text already shown.
    args->onRefused = [group] { group->refused = true; };
    // A failed or cancelled part ends the whole chunk with nothing, and the parts translated
    // before it are dropped.
    args->onEnd = [this, group](const std::optional<QString>& result) {
        if (group->handle->cancelled || !result) {
            finishGroup(group, std::nullopt);
            return;
        }
        group->full = group->full.isEmpty() ? *result : group->full + QLatin1Char(' ') + *result;
        // For example, with three parts, next goes 1, 2, 3. The third answer finishes the group
        // with all three joined by spaces.
        if (++group->next == group->parts.size())
            finishGroup(group, group->full);
        else
            runGroup(group);
    };
    // Links the group's cancel to this part's handle, including a retried part's new handle.
    args->attach = [group](const std::shared_ptr<Handle>& part) { group->currentPart = part; };
    // Passes the optional fields still enabled, which earlier 400 answers may have narrowed.
    startPart(args, directOptions());
}

// The group is taken by value, so it stays alive through the callbacks below even if they drop
// every other reference.
void Translator::finishGroup(std::shared_ptr<Group> group, const std::optional<QString>& result)
{
    if (group->ended)
        return;
    group->ended = true;
    // Removes only this group's own handle, so another run registered under the same id stays
    // reachable by cancel().
    m_groups.remove(group->id, group->handle);
    group->streaming.clear();
    // onDone is taken out first, so no later path can call it a second time.
    const DoneCallback onDone = std::exchange(group->onDone, nullptr);
    // A refused answer leaves nothing behind: the text shown so far is
    // withdrawn (an empty translation so far) before the chunk ends.
    const DeltaCallback withdraw = group->refused && !result ? std::exchange(group->onDelta, nullptr) : nullptr;
    if (withdraw) {
        // The withdrawal may destroy the translator. When it does, onDone is not called, matching
        // the rule that a destroyed translator calls nothing more.
        const QPointer<Translator> self(this);
        withdraw(QString());
        if (!self)
            return;
    }
    if (onDone)
        onDone(result); // last: it may destroy the translator
}

void Translator::startPart(const std::shared_ptr<PartArgs>& args, DirectRequest::Options options)
{
    // The mode and session token are fixed per attempt and copied into args. The failure report
    // then describes how this part was actually sent.
    const bool direct = !useProxy;
    args->direct = direct;
    args->sessionToken = direct ? QString() : sessionToken;
    std::optional<QNetworkRequest> serviceRequest;
    if (!direct) {
        // A refused base (a test address that is not loopback) is no address
        // at all: the request fails as the network would, nothing is sent.
        if (!ServiceEndpoints::endpoint(proxyURL, QStringLiteral("/translate")).isValid()) {
            // Ends the part with no result through the usual report path, so the group ends with
            // nothing.
            deliver(HTTPFailurePolicy::noServiceAddress(), args, std::nullopt);
            return;
        }
        serviceRequest = ServiceRequest::networkRequest(proxyURL, sessionToken);
        if (!serviceRequest) {
            deliver(HTTPFailurePolicy::missingSessionToken(), args, std::nullopt);
            return;
        }
    }

    // A fresh handle for each attempt, including a retry after a 400.
    auto handle = std::make_shared<Handle>();
    TranslationExchange::Callbacks callbacks;
    callbacks.onDelta = args->onDelta;
    // Checks the part's own handle and the group's, so either kind of cancel stops the exchange.
    callbacks.cancelled = [handle, groupCancelled = args->groupCancelled] {
        return handle->cancelled || (groupCancelled && groupCancelled());
    };
    // The exchange is a child of this translator: while it can call, the translator lives.
    callbacks.onEnd = [this, args, handle = handle.get(), direct](const ExchangeOutcome& outcome) {
        endPart(args, handle, direct, outcome);
    };
    auto* exchange = new TranslationExchange(m_clock, !direct, std::move(callbacks), this);
    exchange->setTextLimit(args->textLimit);
    // The abort is posted rather than run inline, so it never re-enters the exchange from inside a
    // cancel(). The pointer is checked both when posting and when running, since the exchange may
    // be gone by either point.
    handle->onCancel = [exchange = QPointer<TranslationExchange>(exchange)] {
        if (exchange)
            QMetaObject::invokeMethod(
                exchange.data(), [exchange] { if (exchange) exchange->abortForCancel(); }, Qt::QueuedConnection);
    };
    // Registered before the cancel check below, so the part is in m_tasks whenever its exchange
    // can end and unregister it.
    m_tasks.insert(args->id, handle);
    if (args->attach)
        args->attach(handle);
    // A group cancelled before this part started cancels the part at once. The abort then arrives
    // through the queued call.
    if (args->groupCancelled && args->groupCancelled())
        handle->cancel();

    if (!direct) {
        const ServiceRequest body{args->text, targetLanguage, args->context, glossary};
        exchange->start(session(), *serviceRequest, body.body());
        return;
    }
    // The key may come later, from the worker thread that reads it. By then the exchange may be
    // destroyed or already ended by a cancel, and then nothing is sent.
    m_key.withKey(exchange, [this, args, options, exchange = QPointer<TranslationExchange>(exchange)](const QString& key) {
        if (exchange && !exchange->hasEnded())
            sendDirect(args, options, key, exchange);
    });
}

void Translator::sendDirect(const std::shared_ptr<PartArgs>& args, DirectRequest::Options options, const QString& key,
                            TranslationExchange* exchange)
{
    // An empty key, or a base refused by DirectRequest::networkRequest, ends the exchange without
    // sending anything.
    const auto request = key.isEmpty() ? std::nullopt : DirectRequest::networkRequest(chatCompletionsURL, key);
    if (!request) {
        exchange->endUnsent();
        return;
    }
    // Fields that another request's 400 dropped meanwhile stay out as well.
    args->sent = options & directOptions();
    // args->sent keeps exactly the optional fields this request carried, so a 400 drops a field it
    // really sent.
    const DirectRequest body{model, targetLanguage, glossary, args->context, args->text, args->sent};
    exchange->start(session(), *request, body.body());
}

void Translator::endPart(const std::shared_ptr<PartArgs>& args, const Handle* handle, bool direct,
                         const ExchangeOutcome& outcome)
{
    // The part leaves m_tasks before any callback runs, so runningParts() no longer counts it.
    unregisterPart(args->id, handle);
    // An answer that grew past the part's limit marks the group refused. finishGroup later
    // withdraws the shown text.
    if (outcome.kind == ExchangeOutcome::Kind::overlong && args->onRefused)
        args->onRefused();
    if (direct && outcome.kind == ExchangeOutcome::Kind::status) {
        if (outcome.status == 400) {
            // Fields are dropped in the order priority, temperature, reasoning effort. For
            // example, a request carrying all three that gets a 400 is resent without priority. A
            // second 400 drops temperature. Once no optional field is left, the 400 is reported as
            // a failure.
            if (const auto field = DirectRequest::fieldToDrop(args->sent)) {
                switch (*field) {
                case DirectRequest::Field::priority:
                    // The flag is on the translator, so every later direct request leaves the
                    // field out too.
                    usePriority = false;
                    break;
                case DirectRequest::Field::temperature:
                    useTemperature = false;
                    break;
                case DirectRequest::Field::reasoningEffort:
                    useReasoningEffort = false;
                    break;
                }
                // The same part goes out again without that field; the new
                // request ends the part.
                startPart(args, DirectRequest::without(args->sent, *field));
                // The resend's own end delivers for this part. This attempt's 400 is never
                // reported.
                return;
            }
        } else if (outcome.status == 401) {
            m_key.forget(); // read the key again: the user may have replaced it
        }
    }
    // Only an answered outcome carries text. Every other kind, overlong included, ends the part
    // with nothing.
    const std::optional<QString> result =
        outcome.kind == ExchangeOutcome::Kind::answered ? std::optional<QString>(outcome.text) : std::nullopt;
    deliver(HTTPFailurePolicy::report(outcome, direct ? HTTPFailurePolicy::Mode::direct
                                                      : HTTPFailurePolicy::Mode::service),
            args, result);
}

void Translator::deliver(const HTTPFailurePolicy::Report& report, std::shared_ptr<PartArgs> args,
                         const std::optional<QString>& result)
{
    // Watches for the translator being destroyed by any of the callbacks below.
    const QPointer<Translator> self(this);
    // Each call goes through a copy of the callback, which may destroy its
    // own original with the translator.
    const auto failure = [&] {
        if (report.failure && onFailure) {
            TranslateFailure failure = *report.failure;
            // Adds how this part was actually sent to the policy's failure.
            failure.direct = args->direct;
            failure.sessionToken = args->sessionToken;
            const auto callback = onFailure;
            callback(failure);
        }
        return !self.isNull();
    };
    const auto status = [&] {
        if (!report.status.isEmpty() && onStatus) {
            const auto callback = onStatus;
            callback(report.status);
        }
        return !self.isNull();
    };
    // The report decides the order. Short-circuiting skips the second call out, and onEnd too,
    // when the first one destroyed the translator.
    const bool alive = report.statusFirst ? status() && failure() : failure() && status();
    if (!alive || !args->onEnd)
        return;
    const DoneCallback onEnd = args->onEnd;
    onEnd(result);
}

void Translator::unregisterPart(const QUuid& id, const Handle* handle)
{
    // A multi-hash lists all of an id's entries together, so the loop walks them from the first
    // one until the key changes. Only the entry with this exact handle is erased. After cancel()
    // has already removed the entries, nothing is found and nothing happens.
    for (auto it = m_tasks.find(id); it != m_tasks.end() && it.key() == id; ++it) {
        if (it->get() == handle) {
            m_tasks.erase(it);
            return;
        }
    }
}

void Translator::warmup()
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this] { warmup(); }, Qt::QueuedConnection);
        return;
    }
    if (useProxy) {
        // With no warmup request from ServiceRequest, no warmup is sent.
        if (const auto request = ServiceRequest::warmupRequest(proxyURL))
            drainWarmup(session()->get(*request));
        return;
    }
    // The direct mode waits for the key, which may be read on a worker thread.
    m_key.withKey(this, [this](const QString& key) { sendWarmup(key); });
}

void Translator::sendWarmup(const QString& key)
{
    // An empty key sends no warmup.
    if (key.isEmpty())
        return;
    if (const auto request = DirectRequest::networkRequest(chatCompletionsURL, key))
        drainWarmup(session()->post(*request, DirectRequest::warmupBody(model)));
}

// The answer is ignored: read and dropped, within the usual limits. Nothing
// here calls out, so the reply may well go with the translator.
void Translator::drainWarmup(QNetworkReply* reply)
{
    // The reply becomes a child of the translator and is deleted with it.
    reply->setParent(this);
    auto deadline = ExchangeDeadline::start(m_clock, kWarmupIdleTimeout, TranslationExchange::totalTimeout);
    QPointer<QNetworkReply> guarded(reply);
    // When the deadline expires, a reply still unfinished is stopped through
    // TranslationExchange::stopReply.
    deadline->onExpire = [guarded] {
        if (guarded && !guarded->isFinished())
            TranslationExchange::stopReply(guarded, guarded);
    };
    // Bytes read so far, shared with the readyRead handler. Past defaultMaxBodyBytes (1 MiB), the
    // reply is stopped.
    auto received = std::make_shared<qint64>(0);
    Clock* clock = &m_clock;
    // The reply is the connection context, so the handler goes away with the reply. Each read also
    // refreshes the idle deadline.
    connect(reply, &QNetworkReply::readyRead, reply, [clock, reply, deadline, received] {
        deadline->lastActivity = clock->uptime();
        *received += reply->readAll().size();
        if (*received > BoundedLineReader::defaultMaxBodyBytes)
            TranslationExchange::stopReply(reply, reply);
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, deadline] {
        // Marks the deadline as over, and frees the reply after its signal handlers return.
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
    // The handles are copied and their entries removed before any cancel runs. Later
    // unregisterPart and finishGroup calls then find nothing to remove.
    const QList<std::shared_ptr<Handle>> groups = m_groups.values(id);
    const QList<std::shared_ptr<Handle>> parts = m_tasks.values(id);
    m_groups.remove(id);
    m_tasks.remove(id);
    // Cancelling a group also cancels its current part. When that part is cancelled again from the
    // list below, cancel() does nothing the second time.
    for (const auto& group : groups)
        group->cancel();
    for (const auto& part : parts)
        part->cancel();
}

void Translator::cancelAll()
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this] { cancelAll(); }, Qt::QueuedConnection);
        return;
    }
    // Both maps are swapped out for empty ones first. Work started by a cancel callback therefore
    // lands in fresh maps and is not cancelled in this pass.
    const auto groups = std::exchange(m_groups, {});
    const auto tasks = std::exchange(m_tasks, {});
    for (const auto& group : groups)
        group->cancel();
    for (const auto& task : tasks)
        task->cancel();
}
