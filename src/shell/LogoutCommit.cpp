#include "shell/LogoutCommit.h"

#include "shell/SessionEndWait.h"
#include "shell/ShellLog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>

#include <memory>

LogoutCommit::LogoutCommit(SessionEndWait& end, std::chrono::milliseconds bound, QObject* parent)
    : QObject(parent)
    , m_end(end)
    , m_bound(bound)
{
}

void LogoutCommit::install(QGuiApplication& application)
{
    connect(&application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { commitData(); });
}

void LogoutCommit::commitData()
{
    if (!m_end.needed())
        return;
    qCInfo(lcShell) << "the desktop session ends: captions stop and the meeting record is finished";
    // The session manager waits for this call to return; the record's last
    // steps need the event loop, so it runs here until they are done.
    QEventLoop loop;
    auto done = std::make_shared<bool>(false);
    m_end.run(m_bound, [done, waiting = QPointer<QEventLoop>(&loop)] {
        *done = true;
        if (waiting)
            waiting->quit();
    });
    if (!*done)
        loop.exec();
    qCInfo(lcShell) << "meeting record finished; the desktop session may end";
}
