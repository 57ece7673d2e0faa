#pragma once
// QuitSession and SuspendSession for the shell's tests: a stop may start
// end-of-session work that ends when the test opens the gate; the record save
// before a sleep ends the same way when `saveWaits` is set.
#include "shell/QuitSession.h"
#include "shell/SuspendSession.h"

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <qcoro/qcorosignal.h>
#include <vector>

class FakeSessionGate : public QObject {
    Q_OBJECT
public:
    // The awaiting side resumes on the next turn of the event loop.
    void open()
    {
        Q_EMIT opened();
        QCoreApplication::processEvents();
    }
Q_SIGNALS:
    void opened();
};

class FakeQuitSession final : public QuitSession, public SuspendSession {
public:
    bool running = false;
    bool paused = false;
    bool pending = false;
    bool stopStartsWork = true;
    bool saveWaits = false;
    int stops = 0;
    int pauses = 0;
    int resumes = 0;
    int saves = 0;
    // The time left that each finishBy() was given, in order.
    std::vector<std::chrono::milliseconds> deadlines;
    FakeSessionGate work;
    FakeSessionGate save;

    bool active() const override { return running; }
    void stop() override
    {
        ++stops;
        running = false;
        paused = false;
        if (stopStartsWork)
            pending = true;
    }
    void finishBy(std::chrono::milliseconds timeLeft) override { deadlines.push_back(timeLeft); }
    bool hasPendingWork() const override { return pending; }
    QCoro::Task<> pendingWorkFinished() override
    {
        if (!pending)
            co_return;
        co_await qCoro(&work, &FakeSessionGate::opened);
        pending = false;
    }

    bool capturing() const override { return running && !paused; }
    void pause() override
    {
        ++pauses;
        paused = true;
    }
    void resume() override
    {
        ++resumes;
        paused = false;
    }
    QCoro::Task<> saveRecord() override
    {
        if (saveWaits)
            co_await qCoro(&save, &FakeSessionGate::opened);
        ++saves;
    }
};
