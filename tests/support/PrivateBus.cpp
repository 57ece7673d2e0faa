/*
 * Runs a dbus-daemon of a test's own. start() writes a session-bus configuration into a fresh
 * temporary folder, starts the daemon on it, and reads the one address line the daemon prints; the
 * destructor ends the daemon. address() is empty until start() succeeds, and every failure returns
 * false with a message in error().
 */
#include "support/PrivateBus.h"
#include "support/ServiceProcess.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
// Milliseconds; bounds both the wait for the process to start and the wait for its address line.
constexpr int startTimeoutMs = 15000;

// %1 becomes the temporary folder, so the bus socket is made there and goes with the folder; the
// policy lets any client own any name and send to any destination.
const char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
} // namespace

PrivateBus::PrivateBus() : m_dir(QStringLiteral("/tmp/vt-bus-XXXXXX")) {}

PrivateBus::~PrivateBus()
{
    // Asks politely first (SIGTERM) and kills only when the daemon has not ended within 10 s.
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(10000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(10000);
        }
    }
}

bool PrivateBus::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(QString::fromLatin1(busConfig).arg(m_dir.path()).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.close();

    m_daemon = std::make_unique<TestProcess>();
    tieToTest(*m_daemon);
    m_daemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon->waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon->errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    // --print-address makes the daemon write its address as one line on standard output; this
    // polls in 100 ms steps until a whole line is there, the deadline passes, or the daemon exits.
    while (!m_daemon->canReadLine()) {
        if (deadline.hasExpired() || m_daemon->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("dbus-daemon printed no address: ")
                + QString::fromStdString(describe(m_daemon->end()));
            return false;
        }
        m_daemon->waitForReadyRead(100);
    }
    // trimmed() drops the newline that ends the printed line.
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    return true;
}
