#pragma once
// What the session transcribes captured audio with: the on-device engine, or a fake in tests.
#include "pipeline/speech/ModelStateSink.h"
#include "pipeline/speech/TranscriptEvent.h"
#include "session/ports/CaptureSource.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class Transcriber {
public:
    using EventHandler = std::function<void(const TranscriptEvent&)>;
    // One engine run: the session's tasks that give a run up stop only their own.
    using RunToken = quint64;

    virtual ~Transcriber() = default;
    // Starts transcribing `localeID` ("en_US"); returns once input is open.
    // Throws (a translated message) when the model or recogniser is missing.
    virtual QCoro::Task<> start(QString localeID, EventHandler onEvent) = 0;
    // start() handing back the token of the run it started.
    QCoro::Task<RunToken> startRun(QString localeID, EventHandler onEvent)
    {
        const RunToken token = ++m_lastRun;
        co_await start(std::move(localeID), std::move(onEvent));
        co_return token;
    }
    // Stops the engine only while `token`'s run is the newest one started: a run
    // whose start completed after a newer one began must not stop the newer one.
    void stopRun(RunToken token)
    {
        if (token == m_lastRun)
            stop();
    }

    // Closes the input and waits for the last events.
    virtual QCoro::Task<> finish() = 0;
    // Abandons the current work at once.
    virtual void stop() = 0;
    // What the capture source feeds (may outlive the transcriber).
    virtual CaptureSource::IOBlock feeder() const = 0;
    // The raw fraction (0...1) of the model a start downloads; the locale
    // downloading now (empty when none).
    virtual void setDownloadProgressHandler(std::function<void(double)> onProgress) = 0;
    virtual QString downloadingModelLocale() const = 0;
    // Where model download progress and the installed set are published.
    virtual void setModelStateSink(ModelStateSink sink) = 0;

private:
    RunToken m_lastRun = 0;
};
