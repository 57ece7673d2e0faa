#pragma once
// A vt-fake-player process for the panel's system tests: a titled window of
// another process, with a tone on the given sound server. start() returns once
// the window is shown and the tone's stream is connected; the destructor kills
// the process.
#include "support/PulseServer.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <memory>

class FakePlayer {
public:
    ~FakePlayer()
    {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

    // `client`: the window's client area in Qt coordinates. False with errorText() on failure.
    bool start(const PulseServer& pulse, const QRect& client, const QStringList& extra = {})
    {
        QProcessEnvironment env = pulse.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process->setProcessEnvironment(env);
        m_process->start(toolPath("vt-fake-player"),
                         QStringList{QStringLiteral("--size"),
                                     QStringLiteral("%1x%2").arg(client.width()).arg(client.height()),
                                     QStringLiteral("--at"), QStringLiteral("%1,%2").arg(client.x()).arg(client.y())}
                             + extra);
        QByteArray out;
        const QDeadlineTimer deadline(std::chrono::seconds(15));
        while (!out.contains('\n') && !deadline.hasExpired() && m_process->state() != QProcess::NotRunning) {
            m_process->waitForReadyRead(100);
            out += m_process->readAllStandardOutput();
        }
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() != 2 || words[0] != "ready") {
            m_error = QStringLiteral("vt-fake-player did not get ready: ") + QString::fromUtf8(out) + u'\n'
                + QString::fromStdString(describe(m_process->end()));
            return false;
        }
        m_windowId = words[1].toULongLong();
        return true;
    }

    qint64 pid() const { return m_process->processId(); }
    unsigned long long windowId() const { return m_windowId; }
    QString errorText() const { return m_error; }
    // Moves the window by (dx, dy), as the player itself would.
    void move(int dx, int dy)
    {
        m_process->write(QStringLiteral("move %1 %2\n").arg(dx).arg(dy).toUtf8());
        m_process->waitForBytesWritten(1000);
    }

private:
    std::unique_ptr<TestProcess> m_process = std::make_unique<TestProcess>();
    unsigned long long m_windowId = 0;
    QString m_error;
};
