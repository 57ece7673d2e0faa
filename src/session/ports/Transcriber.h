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

    virtual ~Transcriber() = default;
    // Starts transcribing `localeID` ("en_US"); returns once input is open.
    // Throws (a translated message) when the model or recogniser is missing.
    virtual QCoro::Task<> start(QString localeID, EventHandler onEvent) = 0;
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
};
