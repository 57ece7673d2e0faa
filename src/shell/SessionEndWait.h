#pragma once
// The end of a caption session when the desktop session ends (log-out,
// shutdown): running captions are stopped, then the end-of-session work (the
// engine's drain, the final transcript, the summary's final pass) is awaited,
// each waiter no longer than its own bound, so the desktop is never held up
// past it. The session is told of the bound, so that its final record is
// written before it rather than after. The record on disk is whole either
// way: every save replaces the file at once.
//
// Main thread.
#include "foundation/OwnedTask.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QuitSession;

class SessionEndWait : public QObject {
    Q_OBJECT
public:
    explicit SessionEndWait(QuitSession& session, QObject* parent = nullptr);
    ~SessionEndWait() override;

    // Whether there is anything to finish: captions run, or their end is
    // still being written.
    bool needed() const;
    // Stops running captions and calls `done` once: when the end-of-session
    // work has ended or `bound` has passed, whichever comes first; at once
    // when there is no such work.
    void run(std::chrono::milliseconds bound, std::function<void()> done);
    bool waiting() const { return !m_waiters.empty(); }

private:
    struct Waiter {
        quint64 id = 0;
        std::function<void()> done;
    };
    QCoro::Task<> awaitWork();
    void timedOut(quint64 id);

    QuitSession& m_session;
    std::vector<Waiter> m_waiters;
    quint64 m_nextID = 0;
    bool m_working = false;
    OwnedTask m_wait;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
