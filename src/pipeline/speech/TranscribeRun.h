#pragma once
// One transcription start's recogniser and its worker thread, for
// TranscribeEngine.
//
// The worker loads the recogniser, decodes what push() queues (the newest
// kMaxQueuedBuffers buffers; older ones are dropped when the decoder falls
// behind) and hands its results to the owner's thread through an Outlet.
// Dropping opens an episode; it ends when the decoder has caught up (it comes
// back for input and none is waiting), and the worker then reports the audio
// the episode dropped as an AudioSkipped event; a long episode is reported
// while it lasts too (SkippedAudioEpisode). An episode still open when the
// input closes is only logged. The
// run owns, or shares, everything its worker touches, so an owner that gives up
// on a stuck worker can detach it: the thread ends on its own whenever the
// recogniser returns, and nothing it uses is freed under it.
#include "foundation/DropOldestQueue.h"
#include "pipeline/speech/SpeechModel.h"
#include "pipeline/speech/SkippedAudioEpisode.h"
#include "pipeline/speech/SpeechRecognizer.h"
#include "pipeline/speech/TranscriptEvent.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

class TranscribeRun {
public:
    static constexpr std::size_t kMaxQueuedBuffers = 256;

    // Where workers hand jobs to the owner's thread: each job runs there in a
    // queued call on `receiver`. The owner closes it before it goes away; jobs
    // posted after that are dropped, and Qt drops those still queued for a
    // destroyed receiver.
    class Outlet {
    public:
        explicit Outlet(QObject* receiver)
            : m_receiver(receiver)
        {
        }
        // Any thread.
        void post(std::function<void()> job);
        // The receiver's thread.
        void close();

    private:
        std::mutex m_mutex;
        QObject* m_receiver;
    };

    // `dropped` counts the buffers the queue bound drops, across runs.
    TranscribeRun(qint64 generation, std::shared_ptr<Outlet> outlet, std::shared_ptr<std::atomic<quint64>> dropped);
    ~TranscribeRun();
    TranscribeRun(const TranscribeRun&) = delete;
    TranscribeRun& operator=(const TranscribeRun&) = delete;

    // The full stop that finals ending at a speaker's pause get when the
    // recogniser wrote none (SentenceMark); none when empty. Set before launch().
    void setSentenceMark(QString mark) { m_sentenceMark = std::move(mark); }

    // Starts the worker, which keeps `self` alive until it ends; the future
    // holds an empty string once the recogniser is loaded, or why it could not be.
    QFuture<QString> launch(SpeechRecognizerFactory factory, SpeechModel model,
                            const std::shared_ptr<TranscribeRun>& self);

    // Any thread. Never waits for the decoder.
    void push(std::vector<int16_t>&& samples);
    // End of input: the worker decodes what is queued, ends the utterance and stops.
    void close();
    // Abandon: the worker drops what is queued and stops as soon as it can.
    void abort();
    // Buffers queued and not taken by the decoder yet. Any thread.
    std::size_t pending();

    bool finished() const { return m_finished.load(); }
    // Joins the worker when it ends before `deadline`, else detaches it.
    // Returns whether it was joined.
    bool joinBefore(std::chrono::steady_clock::time_point deadline);
    // Joins a worker that has finished; does nothing otherwise.
    void joinIfFinished();
    void detach();

    const qint64 gen;

    // The owner's thread only; the worker never touches these. The outlet
    // calls them with the run's results, in order.
    std::function<void(const TranscriptEvent&)> onEvent;
    std::function<void()> onDrained;
    bool cancelled = false; // stopped: results are no longer wanted
    bool drained = false;   // the worker has delivered everything
    bool abandoned = false; // its drain was given up on; never waited for again

    // Set before launch(); the worker calls it before each batch it decodes.
    std::function<void()> beforeBatch;

private:
    void work(const std::shared_ptr<TranscribeRun>& self, const SpeechRecognizerFactory& factory,
              const SpeechModel& model, QPromise<QString>& ready);
    void decode(const std::shared_ptr<TranscribeRun>& self, SpeechRecognizer& recognizer);
    bool isAborted();
    void markFinished();

    const std::shared_ptr<Outlet> m_outlet;
    const std::shared_ptr<std::atomic<quint64>> m_dropped;
    QString m_sentenceMark;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;  // the worker: input, close or abort
    std::condition_variable m_ended; // joinBefore(): the worker finished
    DropOldestQueue<std::vector<int16_t>> m_queue{kMaxQueuedBuffers};
    bool m_closed = false;
    bool m_aborted = false;
    SkippedAudioEpisode m_skipped; // what the decoder dropped while behind, and what was told
};
