#include "pipeline/speech/TranscribeRun.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "pipeline/speech/SpeechRecognizerError.h"
#include "pipeline/text/SentenceMark.h"
#include "platform/HeapTrim.h"

#include <QObject>

#include <pthread.h>

#include <exception>
#include <stdexcept>

namespace {

// The user's description; callers log the technical text.
QString describe(const std::exception& e)
{
    return SpeechRecognizerError::describe(e);
}

} // namespace

void TranscribeRun::Outlet::post(std::function<void()> job)
{
    // Held while posting, so close() cannot return between the check and the post.
    std::lock_guard lock(m_mutex);
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(job), Qt::QueuedConnection);
}

void TranscribeRun::Outlet::close()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

TranscribeRun::TranscribeRun(qint64 generation, std::shared_ptr<Outlet> outlet,
                             std::shared_ptr<std::atomic<quint64>> dropped)
    : gen(generation)
    , m_outlet(std::move(outlet))
    , m_dropped(std::move(dropped))
{
}

TranscribeRun::~TranscribeRun()
{
    // Reached with a joinable thread only when the owner neither joined nor
    // detached it; the last reference may then be the worker's own.
    if (m_thread.joinable())
        m_thread.detach();
}

QFuture<QString> TranscribeRun::launch(SpeechRecognizerFactory factory, SpeechModel model,
                                       const std::shared_ptr<TranscribeRun>& self)
{
    QPromise<QString> ready;
    QFuture<QString> future = ready.future();
    ready.start();
    m_thread = std::thread(
        [self, factory = std::move(factory), model = std::move(model), ready = std::move(ready)]() mutable {
            pthread_setname_np(pthread_self(), "transcribe"); // for top and the load tools
            self->work(self, factory, model, ready);
        });
    return future;
}

void TranscribeRun::push(std::vector<int16_t>&& samples)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_aborted)
            return;
        if (const std::optional<std::vector<int16_t>> evicted = m_queue.push(std::move(samples))) {
            m_dropped->fetch_add(1, std::memory_order_relaxed);
            m_skipped.dropped(evicted->size());
        }
    }
    m_wake.notify_one();
}

void TranscribeRun::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_one();
}

void TranscribeRun::abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_queue.clear();
    }
    m_wake.notify_one();
}

std::size_t TranscribeRun::pending()
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool TranscribeRun::joinBefore(std::chrono::steady_clock::time_point deadline)
{
    if (!m_thread.joinable())
        return true;
    bool ended = false;
    {
        std::unique_lock lock(m_mutex);
        ended = m_ended.wait_until(lock, deadline, [this] { return m_finished.load(); });
    }
    if (!ended) {
        m_thread.detach();
        return false;
    }
    m_thread.join();
    return true;
}

void TranscribeRun::joinIfFinished()
{
    if (m_finished.load() && m_thread.joinable())
        m_thread.join();
}

void TranscribeRun::detach()
{
    if (m_thread.joinable())
        m_thread.detach();
}

bool TranscribeRun::isAborted()
{
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

void TranscribeRun::markFinished()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_ended.notify_all();
}

void TranscribeRun::work(const std::shared_ptr<TranscribeRun>& self, const SpeechRecognizerFactory& factory,
                         const SpeechModel& model, QPromise<QString>& ready)
{
    std::unique_ptr<SpeechRecognizer> recognizer;
    try {
        recognizer = factory(model);
        if (!recognizer)
            throw SpeechRecognizerError(SpeechRecognizerError::Kind::noRecognizer, "no recogniser for this model");
    } catch (const std::exception& e) {
        qCWarning(lcTranscribe, "recogniser cannot be made: %s", e.what());
        ready.addResult(describe(e));
        ready.finish();
        markFinished();
        return;
    }
    ready.addResult(QString());
    ready.finish();

    decode(self, *recognizer);
    recognizer.reset(); // the decoder is freed on the thread that used it
    // Its pages go back to the system; freed, they would stay with this
    // thread's arena and keep the idle program as large as while it decoded.
    HeapTrim::releaseFreedMemory();
    quint64 dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_queue.dropped();
    }
    if (dropped > 0)
        qCInfo(lcTranscribe, "decoder fell behind; %llu buffers dropped", (unsigned long long)dropped);
    m_outlet->post([self] {
        self->drained = true;
        if (self->onDrained)
            self->onDrained();
    });
    markFinished();
}

void TranscribeRun::decode(const std::shared_ptr<TranscribeRun>& self, SpeechRecognizer& recognizer)
{
    const auto deliver = [this, &self](const TranscriptEvent& event) {
        m_outlet->post([self, event] {
            if (self->onEvent)
                self->onEvent(event);
        });
    };
    const auto sink = [this, &deliver](const SpeechRecognizer::Result& result) {
        if (!result.isFinal) {
            deliver(TranscriptEvent::makeVolatile(result.text));
            return;
        }
        // A pause ends the speaker's sentence: the chunk rules cut at its mark
        // at once. A final forced on continuous speech, or by the end of
        // input, may stop mid-sentence and stays unmarked.
        const QString text = result.endsAtPause ? SentenceMark::appended(result.text, m_sentenceMark) : result.text;
        deliver(TranscriptEvent::makeFinalized(text, result.audioFrom, result.audioTo));
    };
    std::vector<std::vector<int16_t>> batch;
    bool endOfInput = false;
    try {
        while (!endOfInput) {
            std::optional<std::size_t> skipped;
            bool caughtUp = false;
            {
                std::unique_lock lock(m_mutex);
                // Caught up: everything fed so far is decoded. At the end of
                // input the episode is left to the run's closing log line.
                if (!m_closed && !m_aborted) {
                    caughtUp = m_queue.empty();
                    skipped = m_skipped.report(caughtUp);
                }
            }
            if (skipped) {
                const double seconds = double(*skipped) / SpeechRecognizer::kSampleRate;
                if (caughtUp)
                    qCInfo(lcTranscribe, "decoder caught up; %.1f s of audio were dropped while it was behind", seconds);
                else
                    qCInfo(lcTranscribe, "decoder still behind; %.1f s of audio dropped so far", seconds);
                deliver(TranscriptEvent::makeAudioSkipped(seconds));
            }
            if (beforeBatch)
                beforeBatch();
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_aborted || m_closed || !m_queue.empty(); });
                if (m_aborted)
                    break;
                while (std::optional<std::vector<int16_t>> samples = m_queue.pop())
                    batch.push_back(std::move(*samples));
                endOfInput = m_closed;
            }
            for (const auto& samples : batch) {
                if (isAborted())
                    break;
                recognizer.process(samples, sink);
            }
            batch.clear();
        }
        if (endOfInput && !isAborted())
            recognizer.finish(sink);
    } catch (const std::exception& e) {
        qCWarning(lcTranscribe, "recogniser failed: %s", e.what());
        deliver(TranscriptEvent::makeError(trAny(QStringLiteral("转写流中断：%@"), {describe(e)})));
        abort(); // nothing decodes what is fed from now on
    }
}
