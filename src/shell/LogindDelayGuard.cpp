/*
 * Holds a logind delay lock on shutdown and sleep while captions run, and lets it go once the
 * meeting record is safe. The constructor subscribes to PrepareForShutdown and PrepareForSleep and
 * reads InhibitDelayMaxUSec; outside an announcement, sessionChanged takes or drops the lock. A
 * shutdown hands the finish to SessionEndWait. A sleep pauses captions, starts a deadline timer
 * and saves the record, and whichever of the two ends first releases the lock. m_sleepRound tags
 * each sleep, so a save or timeout left over from an earlier round does nothing.
 */
#include "shell/LogindDelayGuard.h"

#include "shell/QuitSession.h"
#include "shell/SessionEndWait.h"
#include "shell/ShellLog.h"
#include "shell/SuspendSession.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
const QString who = QStringLiteral("Vantorel");
const QString why = QStringLiteral("Saving the meeting record");
} // namespace

LogindDelayGuard::LogindDelayGuard(QuitSession& quit, SuspendSession& suspend, SessionEndWait& end,
                                   std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent)
    , m_quit(quit)
    , m_suspend(suspend)
    , m_end(end)
    , m_bus(bus ? *bus : QDBusConnection::systemBus())
    , m_lock(m_bus, QStringLiteral("shutdown:sleep"), QStringLiteral("delay"))
{
    m_sleepDeadline.setSingleShot(true);
    connect(&m_sleepDeadline, &QTimer::timeout, this, [this] {
        qCWarning(lcShell) << "the system sleeps before the meeting record is written";
        // The deadline passes the current round, so it releases the lock only if the save has not
        // already done so and advanced the round.
        sleepReady(m_sleepRound);
    });
    connect(&m_lock, &LogindInhibitor::failed, this,
            [](const QString& message) { qCWarning(lcShell) << "logind refused the shutdown delay:" << message; });
    // Without a connected bus no logind signal is subscribed, and sessionChanged returns early
    // too, so the lock is never taken.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, interface, QStringLiteral("PrepareForShutdown"), this, SLOT(prepareForShutdown(bool)));
    m_bus.connect(service, path, interface, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    readDelay();
}

LogindDelayGuard::~LogindDelayGuard()
{
    *m_alive = false;
}

void LogindDelayGuard::readDelay()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << QStringLiteral("InhibitDelayMaxUSec");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError())
            return; // logind's default then
        bool ok = false;
        const qulonglong usec = reply.value().variant().toULongLong(&ok);
        // Microseconds become milliseconds by integer division, so 5000000 gives 5000 ms; a zero
        // or unreadable value keeps the default delay.
        if (ok && usec > 0)
            m_delay = std::chrono::milliseconds(usec / 1000);
    });
}

void LogindDelayGuard::sessionChanged()
{
    if (!m_bus.isConnected() || m_shuttingDown || m_asleep)
        return; // an announcement under way lets go of the lock itself
    if (m_quit.active())
        m_lock.acquire(who, why);
    else
        m_lock.release();
}

void LogindDelayGuard::prepareForShutdown(bool start)
{
    if (!start) {
        // The shutdown was called off.
        m_shuttingDown = false;
        sessionChanged();
        return;
    }
    m_shuttingDown = true;
    // With no lock held or requested, logind is not waiting on this process, but the session's end
    // still runs so that captions stop.
    if (!m_lock.held() && !m_lock.pending()) {
        m_end.run(m_delay, [] {});
        return;
    }
    qCInfo(lcShell) << "shutdown announced: captions stop and the meeting record is finished";
    m_end.run(m_delay, [this] {
        qCInfo(lcShell) << "meeting record finished; the shutdown may go on";
        m_lock.release();
    });
}

void LogindDelayGuard::prepareForSleep(bool start)
{
    if (!start) {
        m_asleep = false;
        ++m_sleepRound; // a save still under way no longer holds anything
        m_sleepDeadline.stop();
        // Resumes only if this guard made the pause; a pause the user made before the sleep stays
        // in place.
        if (std::exchange(m_pausedForSleep, false)) {
            qCInfo(lcShell) << "woke up: captions resume";
            m_suspend.resume();
        }
        sessionChanged();
        return;
    }
    // A repeated sleep announcement while already asleep is ignored, so the captions are not
    // paused twice and no second save starts.
    if (m_asleep)
        return;
    m_asleep = true;
    // Without the lock logind does not wait, so nothing is paused or saved before the sleep.
    if (!m_lock.held() && !m_lock.pending())
        return;
    if (m_suspend.capturing()) {
        m_suspend.pause();
        m_pausedForSleep = true;
    }
    qCInfo(lcShell) << "sleep announced: captions paused and the meeting record written";
    // Each sleep gets a fresh round: if round 3's save ends after the wake, it finds m_sleepRound
    // already at 4 and releases nothing.
    const quint64 round = ++m_sleepRound;
    m_sleepDeadline.start(m_delay);
    m_sleepSave.hold(round, saveBeforeSleep(round));
}

QCoro::Task<> LogindDelayGuard::saveBeforeSleep(quint64 round)
{
    // The guard may be destroyed while the save is suspended; the weak pointer has expired by
    // then, so the resumed coroutine leaves the members alone.
    std::weak_ptr<bool> alive = m_alive;
    try {
        co_await m_suspend.saveRecord();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "the record could not be written before sleep:" << error.what();
    }
    if (!alive.expired())
        sleepReady(round);
}

void LogindDelayGuard::sleepReady(quint64 round)
{
    // Only the first of the save and the deadline for the current sleep gets past this check.
    if (round != m_sleepRound || !m_asleep)
        return;
    ++m_sleepRound; // once per sleep
    m_sleepDeadline.stop();
    qCInfo(lcShell) << "meeting record written; the system may sleep";
    m_lock.release();
}
