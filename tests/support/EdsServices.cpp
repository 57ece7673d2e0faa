/*
 * Runs the three data-server programs listed in kServices on a private session bus, for tests.
 * They are seeded with a calendar file and a mail identity written under the XDG directories. The
 * bus starts once per process, and DBUS_SESSION_BUS_ADDRESS is set to it. start launches each
 * program in its own process group and waits for its bus name before starting the next. stop sends
 * signals to those groups in reverse order, then waits until every name has left the bus.
 */
#include "support/EdsServices.h"

#include "support/PrivateBus.h"
#include "support/ServiceProcess.h"
#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Pairs of program path and the bus name it must register. start follows this order, and stop
// polls all three names.
const char* const kServices[][2] = {
    {"/usr/libexec/evolution-source-registry", "org.gnome.evolution.dataserver.Sources5"},
    {"/usr/libexec/evolution-addressbook-factory", "org.gnome.evolution.dataserver.AddressBook10"},
    {"/usr/libexec/evolution-calendar-factory", "org.gnome.evolution.dataserver.Calendar8"},
};

// The process's bus, started once.
PrivateBus* sharedEdsBus(QString* error)
{
    // A failed start leaves `bus` null, so the next call tries again. A started bus is never
    // deleted.
    static PrivateBus* bus = nullptr;
    if (bus)
        return bus;
    auto* started = new PrivateBus; // kept for the process's life, as GIO keeps its connection
    if (!started->start()) {
        *error = started->error();
        delete started;
        return nullptr;
    }
    // Sets the address in this process's environment, so in-process clients reach the same private
    // bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", started->address().toUtf8());
    bus = started;
    return bus;
}

// A named connection used only to watch which services are registered.
QDBusConnection watcher(const QString& address)
{
    return QDBusConnection::connectToBus(address, QStringLiteral("vt-eds-watcher"));
}

// Creates missing parent directories and truncates any old file. Returns true only if every byte
// was written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

EdsServices::EdsServices() = default;

EdsServices::~EdsServices()
{
    // Stops any services that are still running when the object goes away.
    stop();
}

// Records the message and returns false, so failing paths can report and return in one statement.
bool EdsServices::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool EdsServices::seedCalendar(const QString& icalendarText)
{
    // Written under XDG_DATA_HOME, so the path depends on that variable as it is when this is
    // called.
    const QString path = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/evolution/calendar/system/calendar.ics");
    return writeFile(path, icalendarText.toUtf8());
}

bool EdsServices::addMailIdentity(const QString& address)
{
    // The address goes into both the display name and the identity unescaped, so it must not
    // contain a newline.
    const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/evolution/sources/vt-identity.source");
    const QByteArray content = "[Data Source]\nDisplayName=" + address.toUtf8() + "\nEnabled=true\nParent=\n\n"
                               "[Mail Identity]\nAddress=" + address.toUtf8() + "\nName=Test User\n";
    return writeFile(path, content);
}

// If it fails midway, the programs already started stay in m_services, so stop() or the destructor
// still ends them.
bool EdsServices::start()
{
    QString busError;
    PrivateBus* bus = sharedEdsBus(&busError);
    if (!bus)
        return fail(QStringLiteral("no bus: ") + busError);

    // The runtime directory lives under HOME and is restricted to its owner.
    m_runtimeDir = qEnvironmentVariable("HOME") + QStringLiteral("/run");
    QDir().mkpath(m_runtimeDir);
    QFile::setPermissions(m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    // The in-memory settings backend keeps the services from reading or writing persistent
    // settings.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());

    QDBusConnection connection = watcher(bus->address());
    if (!connection.isConnected())
        return fail(QStringLiteral("cannot watch the bus"));
    for (const auto& [program, name] : kServices) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The process gets its own group, which is what lets stop() signal it and its helpers with
        // a negative pid.
        tieToTest(*process, ServiceGroup::itsOwn); // its helpers stop with it
        process->start(QString::fromLatin1(program), {});
        if (!process->waitForStarted(15000))
            return fail(QStringLiteral("%1 did not start").arg(QString::fromLatin1(program)));
        m_services.push_back(std::move(process));
        const QString busName = QString::fromLatin1(name);
        // The services start one at a time: the next launches only after this name shows up on the
        // bus.
        if (!waitUntil([&] { return connection.interface()->isServiceRegistered(busName).value(); }))
            return fail(QStringLiteral("%1 did not appear on the bus").arg(busName));
    }
    return true;
}

bool EdsServices::stop()
{
    // With nothing started, the shared bus is neither created nor checked.
    if (m_services.empty())
        return true;
    // Stops in reverse start order, allowing 10 seconds after SIGTERM before the group gets
    // SIGKILL.
    for (auto it = m_services.rbegin(); it != m_services.rend(); ++it) {
        // Each service leads a process group of its own. A pid of 0 (one
        // that has ended) must never reach kill(): -0 is the test's own group.
        const qint64 pid = (*it)->processId();
        if (pid <= 0)
            continue;
        ::kill(-pid_t(pid), SIGTERM);
        if (!(*it)->waitForFinished(10000)) {
            ::kill(-pid_t(pid), SIGKILL);
            (*it)->waitForFinished(10000);
        }
    }
    // Cleared even if a group outlived SIGKILL; the bus check below still reports that.
    m_services.clear();
    QString busError;
    PrivateBus* bus = sharedEdsBus(&busError);
    if (!bus)
        return true;
    QDBusConnection connection = watcher(bus->address());
    // Returns false if any of the names is still registered when waitUntil gives up.
    return waitUntil([&] {
        for (const auto& service : kServices) {
            if (connection.interface()->isServiceRegistered(QString::fromLatin1(service[1])).value())
                return false;
        }
        return true;
    });
}
