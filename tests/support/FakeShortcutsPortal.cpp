/*
 * Serves the global-shortcuts portal on a D-Bus connection, on a thread of its own once published.
 * CreateSession and BindShortcuts build request and session paths from the caller's unique name
 * and its tokens, log the call, return the request path and send the Response signal on a later
 * turn of the portal thread. The scripted version, refusal and trigger, and the call log, are
 * shared between the test thread and the portal thread under one mutex. activate() and
 * changeTrigger() emit the portal's signals, by default for the current session.
 */
#include "support/FakeShortcutsPortal.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QMutexLocker>

namespace {
const QString portalPath = GlobalShortcutsPortal::objectPath;
} // namespace

FakeShortcutsPortal::~FakeShortcutsPortal()
{
    // Unregistered first, so no new call is routed to an object being destroyed.
    if (m_connection.isConnected()) {
        m_connection.unregisterObject(portalPath);
        m_connection.unregisterService(GlobalShortcutsPortal::serviceName);
    }
    if (m_thread.isRunning()) {
        // Back to the thread that destroys it.
        QThread* home = QCoreApplication::instance()->thread();
        // moveToThread must run on the object's current thread, so it is queued there and the
        // destructor blocks until the object is back before quitting the thread.
        QMetaObject::invokeMethod(this, [this, home] { moveToThread(home); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

bool FakeShortcutsPortal::publish(const QDBusConnection& connection)
{
    // The portal's D-Bus types are registered before any call or signal has to marshal them.
    GlobalShortcutsPortal::registerTypes();
    m_connection = connection;
    // If the object cannot be exported, the name is not taken and no thread is started.
    if (!m_connection.registerObject(portalPath, this,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
        return false;
    if (!m_connection.registerService(GlobalShortcutsPortal::serviceName))
        return false;
    // Registered first: registration gives the object helper children, which
    // must move to its thread with it.
    moveToThread(&m_thread);
    m_thread.start();
    return true;
}

void FakeShortcutsPortal::setVersion(uint version)
{
    // Setters lock because the portal thread reads these fields while serving calls.
    QMutexLocker lock(&m_mutex);
    m_version = version;
}

void FakeShortcutsPortal::setRefusal(Refusal refusal)
{
    QMutexLocker lock(&m_mutex);
    m_refusal = refusal;
}

void FakeShortcutsPortal::setAssignedTrigger(const QString& trigger)
{
    QMutexLocker lock(&m_mutex);
    m_assigned = trigger;
}

uint FakeShortcutsPortal::version() const
{
    QMutexLocker lock(&m_mutex);
    return m_version;
}

QStringList FakeShortcutsPortal::calls() const
{
    QMutexLocker lock(&m_mutex);
    // A copy is returned, so the test reads it without holding the lock.
    return m_calls;
}

QString FakeShortcutsPortal::sessionPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_session;
}

QString FakeShortcutsPortal::senderPart(const QString& uniqueName)
{
    QString part = uniqueName;
    // Example: ":1.42" becomes "1_42".
    if (part.startsWith(QLatin1Char(':')))
        part.remove(0, 1);
    return part.replace(QLatin1Char('.'), QLatin1Char('_'));
}

void FakeShortcutsPortal::respondLater(const QString& path, uint response, const QVariantMap& results)
{
    // After the method's reply, as the portal answers once the user has decided.
    QMetaObject::invokeMethod(
        this,
        [this, path, response, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, GlobalShortcutsPortal::requestInterface, QStringLiteral("Response"));
            // Response code, then the results map; the code sends 0 on success, 1 for a cancelled
            // bind and 2 for a refused session.
            signal << response << results;
            m_connection.send(signal);
        },
        Qt::QueuedConnection);
}

QDBusObjectPath FakeShortcutsPortal::CreateSession(const QVariantMap& options)
{
    // A missing option reads as an empty token.
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    const QString sessionToken = options.value(QStringLiteral("session_handle_token")).toString();
    // message() is the incoming call, so the paths depend on which connection called.
    const QString sender = senderPart(message().service());
    const QString request = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    Refusal refusal;
    QString session;
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("CreateSession handle_token=%1 session_handle_token=%2").arg(token, sessionToken);
        // The refusal is read once under the lock, so one call acts on a single setting even if
        // the test changes it meanwhile.
        refusal = m_refusal;
        session = portalPath + QStringLiteral("/session/") + sender + QLatin1Char('/') + sessionToken;
        // Only a session that will succeed becomes current; after a refusal the previous session
        // path stays.
        if (refusal == Refusal::none || refusal == Refusal::bindCancelled)
            m_session = session;
    }
    if (refusal == Refusal::sessionError) {
        // The error reply replaces the normal one, the empty return is not sent, and no Response
        // follows.
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not allowed"));
        return {};
    }
    if (refusal == Refusal::sessionRefused)
        respondLater(request, 2, {});
    else
        respondLater(request, 0, {{QStringLiteral("session_handle"), session}});
    return QDBusObjectPath(request);
}

QDBusObjectPath FakeShortcutsPortal::BindShortcuts(const QDBusObjectPath& session,
                                                   const QList<PortalShortcut>& shortcuts, const QString& parentWindow,
                                                   const QVariantMap& options)
{
    (void)parentWindow;
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    const QString request =
        portalPath + QStringLiteral("/request/") + senderPart(message().service()) + QLatin1Char('/') + token;
    QList<PortalShortcut> bound;
    Refusal refusal;
    {
        QMutexLocker lock(&m_mutex);
        refusal = m_refusal;
        for (const PortalShortcut& s : shortcuts) {
            // One log line per shortcut; the current session shows as "session", any other path in
            // full.
            m_calls << QStringLiteral("BindShortcuts %1 %2 description=%3 preferred_trigger=%4")
                           .arg(session.path() == m_session ? QStringLiteral("session") : session.path(), s.id,
                                s.properties.value(QStringLiteral("description")).toString(),
                                s.properties.value(QStringLiteral("preferred_trigger")).toString());
            QVariantMap properties{{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))}};
            // A trigger set by setAssignedTrigger overrides every shortcut's preferred_trigger;
            // with none set the preferred one is echoed back, possibly empty.
            properties.insert(QStringLiteral("trigger_description"),
                              m_assigned.isEmpty() ? s.properties.value(QStringLiteral("preferred_trigger")).toString()
                                                   : m_assigned);
            bound.append({s.id, properties});
        }
    }
    // Only bindCancelled changes this answer; the other refusals act on CreateSession alone.
    if (refusal == Refusal::bindCancelled)
        respondLater(request, 1, {});
    else
        respondLater(request, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    return QDBusObjectPath(request);
}

bool FakeShortcutsPortal::activate(const QString& id, const QString& session)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, GlobalShortcutsPortal::interfaceName, QStringLiteral("Activated"));
    // An empty session argument means the current session; the signal carries the session path,
    // the shortcut id, a fixed number and an empty map.
    signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? sessionPath() : session)) << id
           << quint64(1234) << QVariantMap();
    // True means the message was queued for sending, not that a client received it.
    return m_connection.send(signal);
}

bool FakeShortcutsPortal::changeTrigger(const QString& id, const QString& trigger, const QString& session)
{
    // One shortcut whose description is always "changed" and whose trigger_description is the
    // given trigger.
    const QList<PortalShortcut> shortcuts{
        {id, {{QStringLiteral("description"), QStringLiteral("changed")}, {QStringLiteral("trigger_description"), trigger}}}};
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, GlobalShortcutsPortal::interfaceName, QStringLiteral("ShortcutsChanged"));
    signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? sessionPath() : session))
           << QVariant::fromValue(shortcuts);
    return m_connection.send(signal);
}
