#pragma once
// A stand-in for logind's manager object on a private bus: Inhibit hands out
// the write end of a pipe per lock and keeps the read end (a lock is released
// once every holder closed its descriptor), InhibitDelayMaxUSec says how long
// a delay lock is waited for, and the test emits PrepareForShutdown and
// PrepareForSleep.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(qulonglong InhibitDelayMaxUSec READ inhibitDelayMaxUSec)
public:
    // "what|who|why|mode" per Inhibit call, in order; readEnds in the same order.
    QStringList requests;
    QList<int> readEnds;
    qulonglong delayUSec = 5'000'000;

    ~FakeLogin1() override;
    // Owns org.freedesktop.login1 and serves /org/freedesktop/login1 on `bus`.
    bool serve(QDBusConnection bus);
    // True once every holder of lock `index` closed it.
    bool released(int index) const;
    // Index of the latest lock asked for with `what` and `mode`; -1 when none.
    int latest(const QString& what, const QString& mode) const;
    // How many locks were asked for with `what` and `mode`.
    int count(const QString& what, const QString& mode) const;
    qulonglong inhibitDelayMaxUSec() const { return delayUSec; }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);

Q_SIGNALS:
    void PrepareForShutdown(bool start);
    void PrepareForSleep(bool start);
};
