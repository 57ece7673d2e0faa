#include "support/SecretServiceSession.h"

#include "support/PrivateBus.h"
#include "support/ServiceProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace {

constexpr int kStartTimeoutMs = 15000;
const char kSecretsName[] = "org.freedesktop.secrets";
const char kPassword[] = "vantorel-test-password";

std::unique_ptr<TestProcess> makeChild()
{
    auto process = std::make_unique<TestProcess>();
    tieToTest(*process);
    return process;
}

void stopChild(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(10000);
    }
}

// Polls `ready` until it holds or the deadline passes (the daemons give no
// other sign that they are ready or gone).
template <typename F>
bool waitFor(F ready)
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The session bus of this process. PrivateBus's dbus-daemon can activate
// nothing, so once the keyring daemon is stopped the bus answers "no such
// name" instead of starting a new one.
struct ProcessBus {
    PrivateBus daemon;
    GDBusConnection* connection = nullptr;
    QString error;

    bool start()
    {
        if (!daemon.start())
            return fail(daemon.error());
        const QByteArray address = daemon.address().toUtf8();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // GIO's session-bus connection is process-wide and libsecret uses it.
        // Hold it, check it really is this bus, and keep GIO from ending the
        // process when the bus goes away at exit.
        GError* gerror = nullptr;
        connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &gerror);
        if (!connection) {
            const QString message = QString::fromUtf8(gerror->message);
            g_error_free(gerror);
            return fail(QStringLiteral("cannot connect to the private bus: ") + message);
        }
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        if (!address.endsWith("guid=" + QByteArray(g_dbus_connection_get_guid(connection))))
            return fail(QStringLiteral("the process already used another session bus"));
        return true;
    }

    void stop()
    {
        secret_service_disconnect();
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
            connection = nullptr;
        }
    }

    bool fail(const QString& message)
    {
        error = message;
        return false;
    }

    GVariant* call(const char* destination, const char* path, const char* interface, const char* method,
                   GVariant* args, const char* replyType)
    {
        return g_dbus_connection_call_sync(connection, destination, path, interface, method, args,
                                           G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000,
                                           nullptr, nullptr);
    }

    // None when the bus did not answer.
    std::optional<bool> secretServiceOwned()
    {
        GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", kSecretsName), "(b)");
        if (!reply)
            return std::nullopt;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned != FALSE;
    }

    bool defaultCollectionReady()
    {
        GVariant* reply = call(kSecretsName, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                               "ReadAlias", g_variant_new("(s)", "default"), "(o)");
        if (!reply)
            return false;
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        const bool ready = path && g_strcmp0(path, "/") != 0;
        g_variant_unref(reply);
        return ready;
    }
};

ProcessBus* g_bus = nullptr;

void stopProcessBus()
{
    if (g_bus)
        g_bus->stop();
    delete g_bus;
    g_bus = nullptr;
}

ProcessBus* processBus(QString* error)
{
    if (!g_bus) {
        g_bus = new ProcessBus;
        if (!g_bus->start()) {
            *error = g_bus->error;
            stopProcessBus();
            return nullptr;
        }
        qAddPostRoutine(stopProcessBus);
    }
    return g_bus;
}

} // namespace

SecretServiceSession::SecretServiceSession()
    : m_dir(QStringLiteral("/tmp/vt-keyring-XXXXXX"))
{
}

SecretServiceSession::~SecretServiceSession()
{
    stopKeyring();
}

bool SecretServiceSession::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool SecretServiceSession::start()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("cannot create a temporary folder"));
    if (!processBus(&m_error))
        return false;
    return startKeyring();
}

bool SecretServiceSession::startKeyring()
{
    ProcessBus* bus = processBus(&m_error);
    if (!bus)
        return false;
    m_keyring = makeChild();
    m_keyring->setStandardOutputFile(QProcess::nullDevice());
    m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                      QStringLiteral("--components=secrets"),
                      QStringLiteral("--control-directory=") + m_dir.filePath(QStringLiteral("control"))});
    if (!m_keyring->waitForStarted(kStartTimeoutMs))
        return fail(QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring->errorString());
    // No event loop runs here: push the password out before closing stdin.
    m_keyring->write(kPassword);
    if (!m_keyring->waitForBytesWritten(kStartTimeoutMs))
        return fail(QStringLiteral("cannot hand the password to gnome-keyring-daemon"));
    m_keyring->closeWriteChannel();
    // Its standard error is read while it runs (waitForReadyRead), and kept
    // for the failure messages.
    if (!waitFor([&] {
            m_keyring->waitForReadyRead(0);
            return m_keyring->state() == QProcess::NotRunning || bus->defaultCollectionReady();
        }))
        return fail(QStringLiteral("the Secret Service did not come up: ")
                    + QString::fromStdString(describe(m_keyring->end())));
    if (m_keyring->state() == QProcess::NotRunning)
        return fail(QString::fromStdString(describe(m_keyring->end())));
    // libsecret caches one service object per process, bound to the daemon it
    // first met; drop it so the next call opens a session with this daemon.
    secret_service_disconnect();
    return true;
}

bool SecretServiceSession::stopKeyring()
{
    if (!m_keyring)
        return true;
    stopChild(m_keyring.get());
    m_keyring.reset();
    const bool gone = waitFor([] { return g_bus && g_bus->secretServiceOwned() == false; });
    // Without this libsecret would keep its service object (and the session
    // it opened with the stopped daemon) for the rest of the process.
    secret_service_disconnect();
    return gone || fail(QStringLiteral("the Secret Service name is still owned"));
}

std::optional<QByteArray> SecretServiceSession::lookupWithSecretTool(const QString& service,
                                                                   const QString& account) const
{
    const ProgramRun run = runToEnd(
        QStringLiteral("secret-tool"),
        {QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), account},
        QProcessEnvironment::systemEnvironment(), std::chrono::milliseconds(kStartTimeoutMs));
    if (!run.end.exitedWith(0))
        return std::nullopt;
    return run.output;
}

int SecretServiceSession::countItemsWithSecretTool(const QString& service, const QString& account) const
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                               QStringLiteral("service"), service, QStringLiteral("account"), account});
    if (!tool.waitForFinished(kStartTimeoutMs))
        return -1;
    // One "[/org/freedesktop/secrets/collection/…]" header line per item.
    int items = 0;
    for (const QByteArray& line : tool.readAll().split('\n'))
        items += line.startsWith("[/") ? 1 : 0;
    return items;
}

bool SecretServiceSession::storeWithSecretTool(const QString& service, const QString& account,
                                              const QByteArray& secret) const
{
    return runToEnd(QStringLiteral("secret-tool"),
                    {QStringLiteral("store"), QStringLiteral("--label=by hand"), QStringLiteral("service"), service,
                     QStringLiteral("account"), account},
                    QProcessEnvironment::systemEnvironment(), std::chrono::milliseconds(kStartTimeoutMs), secret)
        .end.exitedWith(0);
}
