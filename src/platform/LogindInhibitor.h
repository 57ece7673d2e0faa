#pragma once
// One inhibitor lock of logind (org.freedesktop.login1.Manager.Inhibit) on a
// D-Bus connection: logind holds back what the lock names ("shutdown:sleep",
// "sleep:idle", ...) as long as the descriptor it answered with stays open.
// acquire() asks (the answer arrives later); release() closes the descriptor,
// also dropping an answer still on its way.
//
// Main thread.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <memory>

class LogindInhibitor : public QObject {
    Q_OBJECT
public:
    LogindInhibitor(QDBusConnection bus, QString what, QString mode, QObject* parent = nullptr);
    ~LogindInhibitor() override;

    // Asks for the lock, unless it is held or asked for already.
    void acquire(const QString& who, const QString& why);
    void release();
    bool held() const { return m_lock.isValid(); }
    bool pending() const { return m_pending; }

Q_SIGNALS:
    void acquired();
    // logind refused, or no answer came.
    void failed(const QString& message);

private:
    QDBusConnection m_bus;
    const QString m_what;
    const QString m_mode;
    QDBusUnixFileDescriptor m_lock;
    bool m_pending = false;
    std::shared_ptr<quint64> m_request = std::make_shared<quint64>(0); // the answer still wanted
};
