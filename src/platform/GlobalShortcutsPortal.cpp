/*
 * Binds one global shortcut through the desktop's GlobalShortcuts portal over D-Bus and reports
 * its state, trigger and activations as signals. bind() first reads the portal's version property.
 * createSession() and then bindShortcut() each go through request(), and the two response slots
 * carry the flow from one step to the next. State moves from idle through binding to bound, or
 * ends at unavailable or refused. Once bound, the Activated and ShortcutsChanged signals are
 * filtered by session handle and shortcut id.
 */
#include "platform/GlobalShortcutsPortal.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcShortcuts, "vantorel.shortcuts")

// Portal answers: 0 success, 1 cancelled by the user, 2 ended otherwise.
constexpr uint responseSuccess = 0;

// The session handle may arrive as an object path or as a plain string; either is read as its
// text.
QString pathText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Shortcut lists arrive either already demarshalled as the registered type or as a raw
// QDBusArgument. The raw form is read only when its signature is exactly an array of (id,
// properties) structures; anything else gives an empty list.
QList<PortalShortcut> shortcutsFrom(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QList<PortalShortcut>>())
        return value.value<QList<PortalShortcut>>();
    QList<PortalShortcut> shortcuts;
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return shortcuts;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return shortcuts;
    argument >> shortcuts;
    return shortcuts;
}

} // namespace

// Writes a shortcut as the D-Bus structure (s a{sv}): its id, then its property map.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// The reverse of the writer above; the field order must match it.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void GlobalShortcutsPortal::registerTypes()
{
    // The function-local static makes the registration run once per process, on the first
    // construction.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)registered;
}

GlobalShortcutsPortal::GlobalShortcutsPortal(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    registerTypes();
}

// Joins the modifiers in a fixed order, then the key name, with "+": control, shift and the key
// name "t" give "CTRL+SHIFT+t".
QString GlobalShortcutsPortal::preferredTrigger(bool control, bool alt, bool shift, bool super, const QString& keysymName)
{
    QStringList parts;
    if (control)
        parts << QStringLiteral("CTRL");
    if (alt)
        parts << QStringLiteral("ALT");
    if (shift)
        parts << QStringLiteral("SHIFT");
    if (super)
        parts << QStringLiteral("LOGO");
    parts << keysymName;
    return parts.join(QLatin1Char('+'));
}

void GlobalShortcutsPortal::setState(State state)
{
    // A repeated state emits nothing, so stateChanged only reports real transitions.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void GlobalShortcutsPortal::bind(const QString& id, const QString& description, const QString& preferredTrigger)
{
    // A later bind, while one runs or after it ended, is ignored; id, description and trigger come
    // only from the call made while idle.
    if (m_state != State::idle)
        return;
    m_id = id;
    m_description = description;
    m_preferred = preferredTrigger;
    if (!m_bus.isConnected()) {
        setState(State::unavailable);
        return;
    }
    setState(State::binding);
    // Both signals are subscribed for the whole portal object before any session exists; the slots
    // later filter by session and id.
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(onShortcutsChanged(QDBusMessage)));

    QDBusMessage get = QDBusMessage::createMethodCall(serviceName, objectPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interfaceName << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A failed Get reads as version 0, so a portal that cannot be asked and one stating
        // version 0 both end as unavailable.
        const uint version = reply.isError() ? 0 : reply.value().variant().toUInt();
        if (version < 1) {
            qCInfo(lcShortcuts) << "no GlobalShortcuts portal on this desktop"
                                << (reply.isError() ? reply.error().message() : QString());
            setState(State::unavailable);
            return;
        }
        createSession();
    });
}

QString GlobalShortcutsPortal::requestPath(const QString& token) const
{
    // The request path is derived from the caller's unique bus name: ":1.42" becomes "1_42",
    // giving the path under "/request/1_42/" followed by the token.
    QString sender = m_bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return objectPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void GlobalShortcutsPortal::request(const QString& method, const QList<QVariant>& arguments, const QString& token,
                                    const char* slot)
{
    // Listen before asking, so that a quick answer is not missed.
    const QString expected = requestPath(token);
    m_bus.connect(serviceName, expected, requestInterface, QStringLiteral("Response"), this, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expected, slot, method](QDBusPendingCallWatcher* c) {
        c->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *c;
        // A refused call drops the subscription made for this token and ends the whole binding as
        // refused.
        if (reply.isError()) {
            qCWarning(lcShortcuts) << method << "refused:" << reply.error().message();
            m_bus.disconnect(serviceName, expected, requestInterface, QStringLiteral("Response"), this, slot);
            setState(State::refused);
            return;
        }
        // Older portals answer on a path of their own choosing.
        const QString handle = reply.value().path();
        if (handle != expected) {
            m_bus.disconnect(serviceName, expected, requestInterface, QStringLiteral("Response"), this, slot);
            m_bus.connect(serviceName, handle, requestInterface, QStringLiteral("Response"), this, slot);
        }
    });
}

void GlobalShortcutsPortal::createSession()
{
    // Each request takes a fresh handle_token from the counter, such as "vantorel1" then
    // "vantorel2", so its request path differs from the earlier ones.
    const QString token = QStringLiteral("vantorel%1").arg(++m_tokens);
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), QStringLiteral("vantorel_session")}};
    request(QStringLiteral("CreateSession"), {options}, token, SLOT(onCreateResponse(QDBusMessage)));
}

void GlobalShortcutsPortal::onCreateResponse(const QDBusMessage& message)
{
    // Unsubscribes from the path the answer actually came on, whether that was the predicted path
    // or the returned one.
    m_bus.disconnect(serviceName, message.path(), requestInterface, QStringLiteral("Response"), this,
                     SLOT(onCreateResponse(QDBusMessage)));
    const QVariantList arguments = message.arguments();
    // Response carries (response code, results); a short argument list or any code but 0, a user
    // cancel included, ends as refused.
    if (arguments.size() < 2 || arguments.at(0).toUInt() != responseSuccess) {
        qCWarning(lcShortcuts) << "the portal did not create a shortcuts session";
        setState(State::refused);
        return;
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));
    m_session = pathText(results.value(QStringLiteral("session_handle")));
    // Without a session handle no shortcut can be bound, so an empty one also counts as refused.
    if (m_session.isEmpty()) {
        setState(State::refused);
        return;
    }
    bindShortcut();
}

void GlobalShortcutsPortal::bindShortcut()
{
    const QString token = QStringLiteral("vantorel%1").arg(++m_tokens);
    QVariantMap properties{{QStringLiteral("description"), m_description}};
    // With no preferred trigger given, only the description is sent.
    if (!m_preferred.isEmpty())
        properties.insert(QStringLiteral("preferred_trigger"), m_preferred);
    const QList<PortalShortcut> shortcuts{{m_id, properties}};
    // BindShortcuts takes the session handle, the shortcut list, an empty parent window identifier
    // and the options carrying this request's token.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
             QVariantMap{{QStringLiteral("handle_token"), token}}},
            token, SLOT(onBindResponse(QDBusMessage)));
}

void GlobalShortcutsPortal::onBindResponse(const QDBusMessage& message)
{
    m_bus.disconnect(serviceName, message.path(), requestInterface, QStringLiteral("Response"), this,
                     SLOT(onBindResponse(QDBusMessage)));
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toUInt() != responseSuccess) {
        qCWarning(lcShortcuts) << "the portal did not bind the shortcut";
        setState(State::refused);
        return;
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));
    // The state becomes bound before the trigger is read, so stateChanged comes before
    // triggerChanged; results without this shortcut clear the trigger.
    setState(State::bound);
    takeShortcuts(results.value(QStringLiteral("shortcuts")), true);
}

void GlobalShortcutsPortal::takeShortcuts(const QVariant& value, bool missingMeansNone)
{
    std::optional<QString> found;
    for (const PortalShortcut& shortcut : shortcutsFrom(value)) {
        // Only the entry with this id counts, the last one if it repeats; its trigger_description
        // is trimmed, and an entry without one gives an empty trigger.
        if (shortcut.id == m_id)
            found = shortcut.properties.value(QStringLiteral("trigger_description")).toString().trimmed();
    }
    if (!found && !missingMeansNone)
        return; // a change of other shortcuts
    const QString trigger = found.value_or(QString());
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    Q_EMIT triggerChanged(trigger);
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message)
{
    // (session_handle: o, shortcut_id: s, timestamp: t, options: a{sv})
    const QVariantList arguments = message.arguments();
    // Activations before binding finished or after a refusal are dropped, as are those for other
    // sessions or ids, since the subscription covers the whole portal object.
    if (m_state != State::bound || arguments.size() < 2)
        return;
    if (pathText(arguments.at(0)) == m_session && arguments.at(1).toString() == m_id)
        Q_EMIT activated();
}

void GlobalShortcutsPortal::onShortcutsChanged(const QDBusMessage& message)
{
    // (session_handle: o, shortcuts: a(sa{sv}))
    const QVariantList arguments = message.arguments();
    // Only changes for this session are taken; a list that lacks this id leaves the trigger as it
    // is, because missingMeansNone is false here.
    if (m_state != State::bound || arguments.size() < 2 || pathText(arguments.at(0)) != m_session)
        return;
    takeShortcuts(arguments.at(1), false);
}
