#pragma once
// A private calendar service for system tests: Evolution Data Server's source
// registry, calendar factory and address-book factory (the birthdays calendar
// reads address books) on a D-Bus session bus of this test process, over the
// current $HOME and XDG folders (construct it after the TempHome that should
// hold the calendars).
//
// The bus is started by the first start() in the process and kept: GIO keeps
// its session-bus connection for good, so DBUS_SESSION_BUS_ADDRESS points at
// it from then on. The bus activates nothing, so a stopped service stays
// stopped. Seed the calendar and the identity before start(): the services
// read them when they start.
#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

class EdsServices {
public:
    EdsServices();
    ~EdsServices();
    EdsServices(const EdsServices&) = delete;
    EdsServices& operator=(const EdsServices&) = delete;

    // The local calendar's file ("system-calendar"), replaced.
    bool seedCalendar(const QString& icalendarText);
    // A mail identity with `address`, the user's own.
    bool addMailIdentity(const QString& address);

    // Starts the services and waits until their bus names are owned.
    bool start();
    // Stops them and waits until their names are gone.
    bool stop();

    QString error() const { return m_error; }

private:
    bool fail(const QString& message);

    std::vector<std::unique_ptr<QProcess>> m_services;
    QString m_runtimeDir;
    QString m_error;
};
