#pragma once
// The desktop session manager's log-out (XSMP, through Qt's session
// management): before the application agrees to end, running captions stop
// and the last transcript and summary are written, for at most `bound`; the
// log-out is never held up longer. Qt does not tell a log-out from a session
// checkpoint (a save without ending): a checkpoint while captions run ends
// them too. Main thread.
#include <QObject>
#include <chrono>

class QGuiApplication;
class SessionEndWait;

class LogoutCommit : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultBound{30000};

    explicit LogoutCommit(SessionEndWait& end, std::chrono::milliseconds bound = defaultBound,
                          QObject* parent = nullptr);

    // Answers the application's commit-data requests.
    void install(QGuiApplication& application);
    // One commit-data request: returns once the session's end is written, or
    // the bound has passed. The event loop runs meanwhile.
    void commitData();

private:
    SessionEndWait& m_end;
    const std::chrono::milliseconds m_bound;
};
