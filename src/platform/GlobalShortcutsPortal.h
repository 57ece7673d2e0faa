#pragma once
// A global shortcut through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts, version 1 or later, on the session
// bus): where no program may grab keys (a Wayland session), the desktop binds
// the key and tells us when it is pressed.
//
// bind() checks the portal's version, creates a session and binds one
// shortcut with a preferred trigger; the desktop may ask the user and may
// choose another trigger. The trigger it reports (when binding, and each time
// the user changes it) is trigger(). Without a bus, without the portal, or
// when the portal refuses, the state says so and nothing else happens.
// Main thread.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One shortcut as the portal passes it: an id and its properties
// ("description", "preferred_trigger", "trigger_description").
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcut)
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

class GlobalShortcutsPortal : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
    static inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

    enum class State {
        idle,        // bind() not called yet
        unavailable, // no bus, no portal, or a portal older than version 1
        binding,     // session being created or shortcut being bound
        bound,       // the shortcut is bound
        refused,     // the portal (or the user) refused the session or the binding
    };
    Q_ENUM(State)

    explicit GlobalShortcutsPortal(const QDBusConnection& bus, QObject* parent = nullptr);

    // Registers the D-Bus types used here; called by the constructor.
    static void registerTypes();

    // The shortcut's trigger in the portal's notation: "CTRL+ALT+k" for the
    // combination Ctrl+Alt+K (modifiers CTRL, ALT, SHIFT, LOGO, then the key
    // as an X keysym name).
    static QString preferredTrigger(bool control, bool alt, bool shift, bool super, const QString& keysymName);

    // Starts binding `id`; once only (later calls do nothing).
    void bind(const QString& id, const QString& description, const QString& preferredTrigger);

    State state() const { return m_state; }
    // The trigger the portal reports for the shortcut; empty while none.
    QString trigger() const { return m_trigger; }

Q_SIGNALS:
    void stateChanged(GlobalShortcutsPortal::State state);
    void triggerChanged(const QString& trigger);
    // The shortcut was pressed.
    void activated();

private Q_SLOTS:
    void onCreateResponse(const QDBusMessage& message);
    void onBindResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);

private:
    void setState(State state);
    void createSession();
    void bindShortcut();
    // The path the portal will answer a request with `token` on.
    QString requestPath(const QString& token) const;
    // Calls `method` and follows the Response of the request it makes.
    void request(const QString& method, const QList<QVariant>& arguments, const QString& token, const char* slot);
    // Takes our shortcut's trigger from a list the portal sent; a list
    // without it leaves the trigger alone unless `missingMeansNone`.
    void takeShortcuts(const QVariant& shortcuts, bool missingMeansNone);

    QDBusConnection m_bus;
    State m_state = State::idle;
    QString m_id;
    QString m_description;
    QString m_preferred;
    QString m_session;
    QString m_trigger;
    int m_tokens = 0;
};
