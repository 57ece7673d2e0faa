/*
 * Drives on-device transcription from the main thread: start() awaits prepareModel() for an
 * installed model, launches a TranscribeRun on its own worker thread, then opens the shared
 * TranscribeInput to it. m_gen is the state every step shares: each coroutine compares its
 * captured generation after every await and stands down once it has moved. finish() races the
 * run's drained notice against a clock timeout, and runs stay in m_runs until reapRuns() or the
 * destructor joins or detaches their thread.
 */
#include "pipeline/speech/TranscribeEngine.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "foundation/SettleOnce.h"
#include "pipeline/speech/PocketSphinxRecognizer.h"
#include "pipeline/speech/TranscribeError.h"
#include "pipeline/speech/TranscribeInput.h"
#include "pipeline/text/SentenceMark.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>

TranscribeEngine::TranscribeEngine(QObject* parent)
    : TranscribeEngine(Options{}, parent)
{
}

// The clock is bound by reference, so an options clock must outlive the engine; the outlet and the
// dropped counter are shared with runs that may outlive it.
TranscribeEngine::TranscribeEngine(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
    , m_outlet(std::make_shared<Run::Outlet>(this))
    , m_input(std::make_shared<TranscribeInput>())
    , m_dropped(std::make_shared<std::atomic<quint64>>(0))
{
    if (!m_options.recognizerFactory)
        m_options.recognizerFactory = PocketSphinxRecognizer::factory();
}

TranscribeEngine::~TranscribeEngine()
{
    // Cancelled without a word to the sink: its owner may be going away too.
    if (m_download)
        m_download->cancel();
    m_input->close();
    // Nothing a worker posts from now on reaches this engine.
    m_outlet->close();
    // One deadline bounds the whole wait by finishTimeout, however many runs remain; every run is
    // aborted first so workers stop in parallel, and handlers are cleared because onEvent captures
    // this engine.
    const auto deadline = std::chrono::steady_clock::now() + m_options.finishTimeout;
    for (const auto& run : m_runs) {
        run->abort();
        run->onEvent = nullptr;
        run->onDrained = nullptr;
    }
    for (const auto& run : m_runs) {
        if (run->abandoned)
            run->detach();
        else if (!run->joinBefore(deadline))
            qCWarning(lcTranscribe, "a recogniser did not stop; left to end on its own");
    }
}

quint64 TranscribeEngine::droppedBuffers() const
{
    return m_dropped->load();
}

quint64 TranscribeEngine::refusedBuffers() const
{
    return m_input->refused();
}

std::size_t TranscribeEngine::pendingBuffers() const
{
    return m_input->pending();
}

void TranscribeEngine::feed(const AudioBufferList& buffers, const AudioFormat& sourceFormat)
{
    m_input->feed(buffers, sourceFormat);
}

TranscribeEngine::Feeder TranscribeEngine::inputFeeder() const
{
    return [input = std::weak_ptr<TranscribeInput>(m_input)](const AudioBufferList& buffers,
                                                               const AudioFormat& format) {
        if (const std::shared_ptr<TranscribeInput> open = input.lock())
            open->feed(buffers, format);
    };
}

void TranscribeEngine::resetConverter()
{
    m_input->resetConverter();
}

void TranscribeEngine::reapRuns()
{
    // Only runs whose worker has signalled finished are joined and removed, so the join does not
    // block; the rest stay listed.
    std::erase_if(m_runs, [](const std::shared_ptr<Run>& run) {
        if (!run->finished())
            return false;
        run->joinIfFinished();
        return true;
    });
}

QCoro::Task<> TranscribeEngine::start(QString localeID, EventHandler onEvent)
{
    stop();
    // stop() has already raised the generation and this start takes the next one: from 4, stop
    // makes 5 and g is 6.
    const qint64 g = ++m_gen;
    QPointer<TranscribeEngine> self(this);

    const SpeechModel model = co_await prepareModel(localeID, g);
    if (!self || m_gen != g)
        throw TranscribeCancelled();

    auto run = std::make_shared<Run>(g, m_outlet, m_dropped);
    run->setSentenceMark(SentenceMark::forLocale(localeID));
    // Only stop() sets cancelled, which silences a run entirely; a run of an older generation
    // loses its texts, but its Error events still reach the handler.
    run->onEvent = [this, r = run.get(), handler = std::move(onEvent)](const TranscriptEvent& event) {
        // The outlet runs this only while the engine exists.
        if (r->cancelled || (event.kind != TranscriptEvent::Kind::Error && r->gen != m_gen))
            return;
        if (handler)
            handler(event);
    };
    run->beforeBatch = m_options.beforeBatch;
    // Listed before launching, so the destructor can find its thread even if this start is
    // abandoned meanwhile.
    m_runs.push_back(run);
    // Resolves to an empty string once the recogniser is built, else to the user's description of
    // the failure.
    const QString failure = co_await run->launch(m_options.recognizerFactory, model, run);
    if (!self)
        throw TranscribeCancelled();
    if (m_gen != g) {
        // No input was opened, so the worker would wait on its empty queue; abort wakes it to end
        // before a later reap.
        run->abort();
        throw TranscribeCancelled();
    }
    if (!failure.isEmpty()) {
        qCWarning(lcTranscribe, "recogniser failed to start, locale %s: %s", qUtf8Printable(localeID),
                  qUtf8Printable(failure));
        throw TranscribeError(trAny(QStringLiteral("语音识别器无法启动：%@"), {failure}));
    }
    // Only a fully started run becomes current and receives audio, through a fresh converter.
    m_run = run;
    m_input->open(run);
    qCInfo(lcTranscribe, "transcriber started, locale %s", qUtf8Printable(localeID));
}

QCoro::Task<SpeechModel> TranscribeEngine::prepareModel(QString localeID, qint64 g)
{
    QPointer<TranscribeEngine> self(this);
    // Copied into the coroutine frame, so the store stays valid across the awaits even if the
    // engine is destroyed.
    const ModelStore store = m_options.modelStore;
    const std::optional<ModelStore::CatalogEntry> request = co_await store.installationRequest(localeID);
    if (!self)
        throw TranscribeCancelled();
    if (request) {
        if (m_gen != g)
            throw TranscribeCancelled();
        // Recorded so abandonDownload() can cancel this download and drop its progress entry on a
        // stop, a finish or a newer start.
        m_downloadingModelLocale = localeID;
        const auto cancellation = std::make_shared<ModelStore::Cancellation>();
        m_download = cancellation;
        if (m_sink.setProgress)
            m_sink.setProgress(localeID, 0.0);
        // Reports only while this start is current. The sink gets at most 0.99, so its entry never
        // looks complete before removeProgress, and with hasProgress set a removed entry is not
        // recreated; onDownloadProgress gets the raw fraction.
        const auto progress = [self, g, localeID](double fraction) {
            if (!self || self->m_gen != g)
                return;
            const ModelStateSink& sink = self->m_sink;
            if (sink.setProgress && (!sink.hasProgress || sink.hasProgress(localeID)))
                sink.setProgress(localeID, std::min(fraction, 0.99));
            if (self->onDownloadProgress)
                self->onDownloadProgress(fraction);
        };
        std::exception_ptr failure;
        try {
            co_await store.install(*request, progress, cancellation);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            throw TranscribeCancelled();
        // When abandoned, abandonDownload() already cleared these and a newer start may own them
        // now.
        if (m_gen == g) {
            if (m_sink.removeProgress)
                m_sink.removeProgress(localeID);
            m_downloadingModelLocale.clear();
            m_download.reset();
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    if (m_sink.setInstalledLocales)
        m_sink.setInstalledLocales(store.installedLocales());
    std::optional<SpeechModel> model = store.installedModel(localeID);
    if (!model)
        throw TranscribeError(trAny(QStringLiteral("不支持的识别语言：%@"), {localeID}));
    co_return *model;
}

QCoro::Task<> TranscribeEngine::finish()
{
    // A start still downloading its model is abandoned by this finish (it
    // raises the generation): its download stops and its progress entry goes now.
    abandonDownload();
    const qint64 g = m_gen;
    const std::shared_ptr<Run> run = m_run;
    m_input->close();
    if (run) {
        run->close();
        // Already true when the worker posted its drained notice before this point; there is
        // nothing to wait for.
        if (!run->drained) {
            QPointer<TranscribeEngine> self(this);
            // Whichever comes first settles: the run's last event or the timeout.
            const auto settle = SettleOnce<bool>::make();
            run->onDrained = [settle] { settle->settle(true); };
            // The timer holds the settler weakly, so a timeout firing after finish() has resumed
            // and released it does nothing.
            [](Clock& clock, std::chrono::milliseconds timeout, std::weak_ptr<SettleOnce<bool>> weak) -> QCoro::Task<> {
                co_await clock.sleepFor(timeout);
                if (const auto s = weak.lock())
                    s->settle(false);
            }(m_clock, m_options.finishTimeout, settle);
            const bool drained = co_await settle->future();
            run->onDrained = nullptr;
            if (!self)
                co_return;
            if (!drained) {
                qCWarning(lcTranscribe, "recogniser did not drain within %lld ms; stopping",
                          (long long)m_options.finishTimeout.count());
                run->abandoned = true;
                // If nothing superseded this finish, stop() ends the run; otherwise a newer run is
                // current and this one is only aborted.
                if (m_gen == g)
                    stop();
                else
                    run->abort();
                co_return;
            }
        }
    }
    // A start or stop during the drain has already raised the generation and may own m_run now.
    if (m_gen == g) {
        ++m_gen;
        m_run.reset();
    }
    reapRuns();
}

void TranscribeEngine::abandonDownload()
{
    if (const auto download = std::exchange(m_download, nullptr))
        download->cancel();
    if (m_downloadingModelLocale.isEmpty())
        return;
    if (m_sink.removeProgress)
        m_sink.removeProgress(m_downloadingModelLocale);
    m_downloadingModelLocale.clear();
}

void TranscribeEngine::stop()
{
    abandonDownload();
    ++m_gen;
    m_input->close();
    if (m_run) {
        m_run->cancelled = true;
        m_run->abort();
        m_run.reset();
    }
    reapRuns();
}

QSet<QString> TranscribeEngine::installedModelLocales()
{
    // A default ModelStore with the standard locations, not the options' store.
    return ModelStore().installedLocales();
}

bool TranscribeEngine::releaseModelLocale(const QString& localeID)
{
    return ModelStore().release(localeID);
}
