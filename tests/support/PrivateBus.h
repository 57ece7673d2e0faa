#pragma once
// A private D-Bus bus for system tests: a dbus-daemon of its own that can
// activate nothing, stopped with the object. It does not touch the
// environment; connect with QDBusConnection::connectToBus(address(), name).
#include "support/TestProcess.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and waits for its address. False with error() set
    // when it cannot.
    bool start();
    QString address() const { return m_address; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestProcess> m_daemon;
    QString m_address;
    QString m_error;
};
