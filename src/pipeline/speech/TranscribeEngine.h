#pragma once
// On-device transcription of the captured audio.
//
// start() makes sure the locale's model is installed (downloading it from the
// model catalogue with progress when needed), loads a recogniser on a worker
// thread of its own, and opens the input. feed() (or a feeder from
// inputFeeder()) is called from the capture thread with every captured buffer:
// it converts the buffer to 16 kHz mono s16 and queues it for the worker
// without ever waiting for the decoder; the queue keeps the newest
// kMaxQueuedBuffers buffers and drops older ones when the decoder falls behind.
// A buffer that cannot be converted is dropped and counted (refusedBuffers()).
// Results come back as TranscriptEvent values on the main thread; once the
// decoder has caught up after dropping audio, an AudioSkipped event says how
// much it dropped.
//
// Every start, stop and undisturbed finish raises the generation; work of an
// older generation never reaches the newer one: a superseded start throws
// TranscribeCancelled, and volatile and finalized texts of an older run are not
// delivered. finish() closes the input and waits for the last words, for at most
// the finish timeout; a recogniser that does not drain by then is abandoned and
// the engine stopped, so a stuck drain never blocks later starts, nor the
// engine's destruction.
//
// A stop, a newer start, a finish and the destructor cancel a model download
// in progress, its transfer and its unpacking alike.
//
// Everything except feed(), the feeders, pendingBuffers() and the buffer counts
// belongs to the main thread.
#include "foundation/Clock.h"
#include "pipeline/audio/AudioFormat.h"
#include "pipeline/speech/ModelStateSink.h"
#include "pipeline/speech/ModelStore.h"
#include "pipeline/speech/SpeechRecognizer.h"
#include "pipeline/speech/TranscribeRun.h"
#include "pipeline/speech/TranscriptEvent.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TranscribeInput;

class TranscribeEngine : public QObject {
public:
    using EventHandler = std::function<void(const TranscriptEvent&)>;
    // What a capture tap calls with each buffer (SystemAudioTap::IOBlock).
    using Feeder = std::function<void(const AudioBufferList& buffers, const AudioFormat& format)>;

    static constexpr std::size_t kMaxQueuedBuffers = TranscribeRun::kMaxQueuedBuffers;
    static constexpr std::chrono::milliseconds kFinishTimeout{5000};

    struct Options {
        SpeechRecognizerFactory recognizerFactory; // PocketSphinx when empty
        ModelStore modelStore;                     // the standard locations by default
        Clock* clock = nullptr;                    // Clock::system() when null
        std::chrono::milliseconds finishTimeout = kFinishTimeout;
        // Called on a run's worker thread before each batch it decodes; a test
        // holds it to make the decoder fall behind. Nothing when empty.
        std::function<void()> beforeBatch;
    };

    explicit TranscribeEngine(QObject* parent = nullptr);
    explicit TranscribeEngine(Options options, QObject* parent = nullptr);
    // Cancels a model download (calling no sink) and abandons every run. Waits
    // for their worker threads for at most the finish timeout (real time), and
    // not at all for a run whose drain finish() gave up on; a worker still
    // busy then is left to end on its own.
    ~TranscribeEngine() override;

    // Starts transcribing `localeID` ("en_US", "en-US"). Returns once the input is
    // open. Throws TranscribeCancelled when superseded meanwhile, TranscribeError
    // (translated message) when the model or the recogniser is not available.
    QCoro::Task<> start(QString localeID, EventHandler onEvent);

    // Any thread, one thread at a time (the capture thread). Drops the buffer
    // when no input is open or the audio cannot be converted.
    void feed(const AudioBufferList& buffers, const AudioFormat& sourceFormat);
    // feed() as a callable that may outlive the engine (hand it to a capture
    // tap): it holds the engine's input weakly and does nothing once the
    // engine is gone.
    Feeder inputFeeder() const;

    // Closes the input and waits until the recogniser has delivered its last
    // events (at most the finish timeout, then stops).
    QCoro::Task<> finish();

    // Abandons the current work at once; its results are no longer delivered.
    void stop();

    // Makes the next fed buffer build a new converter.
    void resetConverter();

    // Raw download fraction (0...1) of the model the current start downloads.
    std::function<void(double)> onDownloadProgress;
    // The locale (as passed to start) whose model is downloading; empty otherwise.
    QString downloadingModelLocale() const { return m_downloadingModelLocale; }
    void setModelStateSink(ModelStateSink sink) { m_sink = std::move(sink); }

    qint64 generation() const { return m_gen; }
    const ModelStore& modelStore() const { return m_options.modelStore; }
    // Buffers dropped by the queue bound since this engine was made.
    quint64 droppedBuffers() const;
    // Buffers refused since this engine was made: of a format the converter
    // does not take, or not matching their format. Any thread.
    quint64 refusedBuffers() const;
    // Buffers fed to the open input that the decoder has not taken yet (any
    // thread); lets a file be fed as fast as the decoder goes without drops.
    std::size_t pendingBuffers() const;

    // Normalised identifiers of the installed models (standard locations).
    static QSet<QString> installedModelLocales();
    // Removes the downloaded model of a locale; false for system models and
    // locales without one.
    static bool releaseModelLocale(const QString& localeID);

private:
    using Run = TranscribeRun;

    QCoro::Task<SpeechModel> prepareModel(QString localeID, qint64 generation);
    void reapRuns();
    // Cancels the download the current start waits for and drops its progress entry.
    void abandonDownload();

    Options m_options;
    Clock& m_clock;
    qint64 m_gen = 0;
    std::shared_ptr<Run> m_run;               // the running (or draining) run
    std::vector<std::shared_ptr<Run>> m_runs; // every run whose thread is not joined yet
    QString m_downloadingModelLocale;
    std::shared_ptr<ModelStore::Cancellation> m_download;
    ModelStateSink m_sink;

    const std::shared_ptr<Run::Outlet> m_outlet;
    const std::shared_ptr<TranscribeInput> m_input;
    const std::shared_ptr<std::atomic<quint64>> m_dropped;
};
