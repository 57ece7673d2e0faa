#pragma once
// A GlobalShortcuts portal for system tests, on a private bus: it answers
// CreateSession and BindShortcuts the way the desktop's portal does (a method
// reply with the request's path, then a Response signal on that path), and
// sends Activated and ShortcutsChanged when the test says. It answers on a
// thread of its own, as the desktop would from its process.
//
// Use: publish() on a connection to the bus; the client connects with another
// connection. Everything here may be called from the test's thread.
#include "platform/GlobalShortcutsPortal.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    enum class Refusal {
        none,
        sessionRefused, // CreateSession answers with response 2
        bindCancelled,  // BindShortcuts answers with response 1 (the user said no)
        sessionError,   // CreateSession fails with a D-Bus error
    };

    FakeShortcutsPortal() = default;
    ~FakeShortcutsPortal() override;

    // Registers the portal's object and name on `connection` and starts its thread.
    bool publish(const QDBusConnection& connection);

    void setVersion(uint version);
    void setRefusal(Refusal refusal);
    // The trigger the portal reports for a bound shortcut; empty: it takes the
    // preferred trigger as it was asked for.
    void setAssignedTrigger(const QString& trigger);

    uint version() const;
    // "CreateSession handle_token=… session_handle_token=…",
    // "BindShortcuts <id> description=… preferred_trigger=…", in call order.
    QStringList calls() const;
    QString sessionPath() const;

    // Signals as the desktop sends them: a press of the shortcut `id` of
    // `session` (ours when empty), and a new trigger chosen by the user.
    bool activate(const QString& id, const QString& session = {});
    bool changeTrigger(const QString& id, const QString& trigger, const QString& session = {});

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options);

private:
    static QString senderPart(const QString& uniqueName);
    void respondLater(const QString& path, uint response, const QVariantMap& results);

    mutable QMutex m_mutex;
    QDBusConnection m_connection{QString()};
    QThread m_thread;
    uint m_version = 1;
    Refusal m_refusal = Refusal::none;
    QString m_assigned;
    QStringList m_calls;
    QString m_session;
};
