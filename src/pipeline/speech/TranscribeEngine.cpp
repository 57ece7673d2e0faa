#include "pipeline/speech/TranscribeEngine.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "pipeline/audio/AudioConverter.h"
#include "pipeline/speech/PocketSphinxRecognizer.h"
#include "pipeline/speech/TranscribeError.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>

namespace {

QString describe(const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

// One start's recogniser and its worker thread. The worker decodes what feed()
// queues and posts results to the engine's thread; `cancelled`, `drained` and
// `onDrained` belong to the main thread.
class TranscribeEngine::Run {
public:
    Run(qint64 generation, EventHandler handler, TranscribeEngine* engine,
        std::shared_ptr<std::atomic<quint64>> dropped)
        : gen(generation)
        , onEvent(std::move(handler))
        , m_engine(engine)
        , m_dropped(std::move(dropped))
    {
    }

    ~Run()
    {
        if (m_thread.joinable())
            m_thread.detach(); // only reached if the engine could not join (never in practice)
    }

    // Starts the worker; the future holds an empty string once the recogniser is
    // loaded, or why it could not be.
    QFuture<QString> launch(const SpeechRecognizerFactory& factory, const SpeechModel& model,
                            const std::shared_ptr<Run>& self)
    {
        QPromise<QString> ready;
        QFuture<QString> future = ready.future();
        ready.start();
        m_thread = std::thread([this, self, factory, model, ready = std::move(ready)]() mutable {
            work(self, factory, model, std::move(ready));
        });
        return future;
    }

    // Any thread. Never waits for the decoder.
    void push(std::vector<int16_t>&& samples)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed || m_aborted)
                return;
            m_queue.push_back(std::move(samples));
            if (m_queue.size() > kMaxQueuedBuffers) {
                m_queue.pop_front();
                m_dropped->fetch_add(1, std::memory_order_relaxed);
                ++m_droppedHere;
            }
        }
        m_wake.notify_one();
    }

    // End of input: the worker decodes what is queued, ends the utterance and stops.
    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_one();
    }

    // Abandon: the worker drops what is queued and stops as soon as it can.
    void abort()
    {
        {
            std::lock_guard lock(m_mutex);
            m_aborted = true;
            m_queue.clear();
        }
        m_wake.notify_one();
    }

    std::size_t pending()
    {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

    bool finished() const { return m_finished.load(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    const qint64 gen;
    const EventHandler onEvent;
    bool cancelled = false;
    bool drained = false;
    std::function<void()> onDrained;

private:
    // Runs `job` on the engine's thread. The engine joins this worker before it
    // goes away, and Qt drops jobs still queued for a destroyed engine.
    void post(std::function<void(TranscribeEngine*)> job)
    {
        TranscribeEngine* engine = m_engine;
        QMetaObject::invokeMethod(
            engine, [engine, job = std::move(job)] { job(engine); }, Qt::QueuedConnection);
    }

    void work(const std::shared_ptr<Run>& self, const SpeechRecognizerFactory& factory, const SpeechModel& model,
              QPromise<QString> ready)
    {
        std::unique_ptr<SpeechRecognizer> recognizer;
        try {
            recognizer = factory(model);
            if (!recognizer)
                throw std::runtime_error("no recogniser for this model");
        } catch (const std::exception& e) {
            ready.addResult(describe(e));
            ready.finish();
            m_finished = true;
            return;
        }
        ready.addResult(QString());
        ready.finish();

        const auto sink = [this, &self](const SpeechRecognizer::Result& result) {
            const TranscriptEvent event = result.isFinal ? TranscriptEvent::makeFinalized(result.text)
                                                         : TranscriptEvent::makeVolatile(result.text);
            post([self, event](TranscribeEngine* engine) { engine->deliver(self, event); });
        };
        std::vector<std::vector<int16_t>> batch;
        bool endOfInput = false;
        try {
            while (!endOfInput) {
                {
                    std::unique_lock lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_aborted || m_closed || !m_queue.empty(); });
                    if (m_aborted)
                        break;
                    batch.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
                    m_queue.clear();
                    endOfInput = m_closed;
                }
                for (const auto& samples : batch) {
                    if (isAborted())
                        break;
                    recognizer->process(samples, sink);
                }
                batch.clear();
            }
            if (endOfInput && !isAborted())
                recognizer->finish(sink);
        } catch (const std::exception& e) {
            const TranscriptEvent event
                = TranscriptEvent::makeError(fillPlaceholders(trAny(QStringLiteral("转写流中断：%@")), {describe(e)}));
            qCWarning(lcTranscribe, "recogniser failed: %s", e.what());
            post([self, event](TranscribeEngine* engine) { engine->deliver(self, event); });
            abort(); // nothing decodes what is fed from now on
        }
        recognizer.reset(); // the decoder is freed on the thread that used it
        quint64 dropped = 0;
        {
            std::lock_guard lock(m_mutex);
            dropped = m_droppedHere;
        }
        if (dropped > 0)
            qCInfo(lcTranscribe, "decoder fell behind; %llu buffers dropped", (unsigned long long)dropped);
        post([self](TranscribeEngine*) {
            self->drained = true;
            if (self->onDrained)
                self->onDrained();
        });
        m_finished = true;
    }

    bool isAborted()
    {
        std::lock_guard lock(m_mutex);
        return m_aborted;
    }

    TranscribeEngine* const m_engine;
    std::shared_ptr<std::atomic<quint64>> m_dropped;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<int16_t>> m_queue;
    bool m_closed = false;
    bool m_aborted = false;
    quint64 m_droppedHere = 0;
};

TranscribeEngine::TranscribeEngine(QObject* parent)
    : TranscribeEngine(Options{}, parent)
{
}

TranscribeEngine::TranscribeEngine(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
    , m_dropped(std::make_shared<std::atomic<quint64>>(0))
{
    if (!m_options.recognizerFactory)
        m_options.recognizerFactory = PocketSphinxRecognizer::factory();
}

TranscribeEngine::~TranscribeEngine()
{
    clearInput();
    for (const auto& run : m_runs)
        run->abort();
    for (const auto& run : m_runs)
        run->join();
}

quint64 TranscribeEngine::droppedBuffers() const
{
    return m_dropped->load();
}

std::size_t TranscribeEngine::pendingBuffers() const
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard lock(m_lock);
        run = m_input;
    }
    return run ? run->pending() : 0;
}

void TranscribeEngine::clearInput()
{
    std::lock_guard lock(m_lock);
    m_input.reset();
    m_converter.reset();
}

void TranscribeEngine::resetConverter()
{
    std::lock_guard lock(m_lock);
    m_converter.reset();
}

void TranscribeEngine::reapRuns()
{
    std::erase_if(m_runs, [](const std::shared_ptr<Run>& run) {
        if (!run->finished())
            return false;
        run->join();
        return true;
    });
}

QCoro::Task<> TranscribeEngine::start(QString localeID, EventHandler onEvent)
{
    stop();
    const qint64 g = ++m_gen;
    QPointer<TranscribeEngine> self(this);

    const SpeechModel model = co_await prepareModel(localeID, g);
    if (!self || m_gen != g)
        throw TranscribeCancelled();

    auto run = std::make_shared<Run>(g, std::move(onEvent), this, m_dropped);
    m_runs.push_back(run);
    const QString failure = co_await run->launch(m_options.recognizerFactory, model, run);
    if (!self)
        throw TranscribeCancelled();
    if (m_gen != g) {
        run->abort();
        throw TranscribeCancelled();
    }
    if (!failure.isEmpty()) {
        qCWarning(lcTranscribe, "recogniser failed to start, locale %s: %s", qUtf8Printable(localeID),
                  qUtf8Printable(failure));
        throw TranscribeError(fillPlaceholders(trAny(QStringLiteral("语音识别器无法启动：%@")), {failure}));
    }
    m_run = run;
    {
        std::lock_guard lock(m_lock);
        m_input = run;
        m_converter.reset();
    }
    qCInfo(lcTranscribe, "transcriber started, locale %s", qUtf8Printable(localeID));
}

QCoro::Task<SpeechModel> TranscribeEngine::prepareModel(QString localeID, qint64 g)
{
    QPointer<TranscribeEngine> self(this);
    const ModelStore store = m_options.modelStore;
    const std::optional<ModelStore::CatalogEntry> request = co_await store.installationRequest(localeID);
    if (!self)
        throw TranscribeCancelled();
    if (request) {
        if (m_gen != g)
            throw TranscribeCancelled();
        m_downloadingModelLocale = localeID;
        if (m_sink.setProgress)
            m_sink.setProgress(localeID, 0.0);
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
            co_await store.install(*request, progress);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            throw TranscribeCancelled();
        if (m_gen == g) {
            if (m_sink.removeProgress)
                m_sink.removeProgress(localeID);
            m_downloadingModelLocale.clear();
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    if (m_sink.setInstalledLocales)
        m_sink.setInstalledLocales(store.installedLocales());
    std::optional<SpeechModel> model = store.installedModel(localeID);
    if (!model)
        throw TranscribeError(fillPlaceholders(trAny(QStringLiteral("不支持的识别语言：%@")), {localeID}));
    co_return *model;
}

void TranscribeEngine::feed(const AudioBufferList& buffers, const AudioFormat& sourceFormat)
{
    std::shared_ptr<Run> run;
    std::shared_ptr<AudioConverter> converter;
    {
        std::lock_guard lock(m_lock);
        if (!m_input)
            return;
        run = m_input;
        if (!m_converter || m_converter->sourceFormat() != sourceFormat)
            m_converter = AudioConverter::create(sourceFormat);
        converter = m_converter;
    }
    if (!converter)
        return;
    std::vector<int16_t> samples;
    if (!converter->convert(buffers, samples) || samples.empty())
        return;
    run->push(std::move(samples));
}

QCoro::Task<> TranscribeEngine::finish()
{
    // A start still downloading its model is abandoned by this finish (it
    // raises the generation); its progress entry goes now, not never.
    clearDownloadProgress();
    const qint64 g = m_gen;
    const std::shared_ptr<Run> run = m_run;
    clearInput();
    if (run) {
        run->close();
        if (!run->drained) {
            QPointer<TranscribeEngine> self(this);
            // Whichever comes first settles: the run's last event or the timeout.
            struct Settle {
                QPromise<bool> promise;
                bool done = false;
                void set(bool drained)
                {
                    if (done)
                        return;
                    done = true;
                    promise.addResult(drained);
                    promise.finish();
                }
            };
            auto settle = std::make_shared<Settle>();
            settle->promise.start();
            const QFuture<bool> settled = settle->promise.future();
            run->onDrained = [settle] { settle->set(true); };
            [](Clock& clock, std::chrono::milliseconds timeout, std::weak_ptr<Settle> weak) -> QCoro::Task<> {
                co_await clock.sleepFor(timeout);
                if (auto s = weak.lock())
                    s->set(false);
            }(m_clock, m_options.finishTimeout, settle);
            const bool drained = co_await settled;
            run->onDrained = nullptr;
            if (!self)
                co_return;
            if (!drained) {
                qCWarning(lcTranscribe, "recogniser did not drain within %lld ms; stopping",
                          (long long)m_options.finishTimeout.count());
                if (m_gen == g)
                    stop();
                else
                    run->abort();
                co_return;
            }
        }
    }
    if (m_gen == g) {
        ++m_gen;
        m_run.reset();
    }
    reapRuns();
}

void TranscribeEngine::clearDownloadProgress()
{
    if (m_downloadingModelLocale.isEmpty())
        return;
    if (m_sink.removeProgress)
        m_sink.removeProgress(m_downloadingModelLocale);
    m_downloadingModelLocale.clear();
}

void TranscribeEngine::stop()
{
    clearDownloadProgress();
    ++m_gen;
    clearInput();
    if (m_run) {
        m_run->cancelled = true;
        m_run->abort();
        m_run.reset();
    }
    reapRuns();
}

void TranscribeEngine::deliver(const std::shared_ptr<Run>& run, const TranscriptEvent& event)
{
    if (run->cancelled)
        return;
    if (event.kind != TranscriptEvent::Kind::Error && run->gen != m_gen)
        return;
    if (run->onEvent)
        run->onEvent(event);
}

QSet<QString> TranscribeEngine::installedModelLocales()
{
    return ModelStore().installedLocales();
}

bool TranscribeEngine::releaseModelLocale(const QString& localeID)
{
    return ModelStore().release(localeID);
}
