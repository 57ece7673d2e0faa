#pragma once
// Transcriber for tests: records starts and stops, keeps the event handler so
// the test can deliver transcription events, and publishes model state through
// the sink the session gave it.
#include "foundation/Clock.h"
#include "session/ports/Transcriber.h"

#include <QList>
#include <chrono>

#include <QStringList>
#include <optional>
#include <stdexcept>

class FakeTranscriber final : public Transcriber {
public:
    QStringList startedLocales;
    int finishes = 0;
    int stops = 0;
    std::optional<QString> failWith;
    EventHandler onEvent;
    ModelStateSink sink;
    // When set, start() and finish() wait this long on `waitClock` first (a
    // test's FakeClock), so a test can act while the engine starts or drains.
    Clock* waitClock = nullptr;
    std::chrono::milliseconds startWait{0};
    std::chrono::milliseconds finishWait{0};
    // Delivered by finish() before it returns: the engine's last results.
    QList<TranscriptEvent> lastEvents;

    QCoro::Task<> start(QString localeID, EventHandler handler) override
    {
        startedLocales.append(localeID);
        if (waitClock && startWait.count() > 0)
            co_await waitClock->sleepFor(startWait);
        if (failWith)
            throw std::runtime_error(failWith->toStdString());
        onEvent = std::move(handler);
        co_return;
    }
    QCoro::Task<> finish() override
    {
        ++finishes;
        if (waitClock && finishWait.count() > 0)
            co_await waitClock->sleepFor(finishWait);
        for (const TranscriptEvent& event : lastEvents)
            deliver(event);
        onEvent = nullptr;
        co_return;
    }
    void stop() override
    {
        ++stops;
        onEvent = nullptr;
    }
    CaptureSource::IOBlock feeder() const override
    {
        return [](const AudioBufferList&, const AudioFormat&) {};
    }
    void setModelStateSink(ModelStateSink s) override { sink = std::move(s); }
    void setDownloadProgressHandler(std::function<void(double)> handler) override
    {
        onDownloadProgress = std::move(handler);
    }
    QString downloadingModelLocale() const override { return downloading; }

    std::function<void(double)> onDownloadProgress;
    QString downloading;

    void deliver(const TranscriptEvent& event)
    {
        if (onEvent)
            onEvent(event);
    }
};
