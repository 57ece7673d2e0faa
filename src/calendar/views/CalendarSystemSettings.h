#pragma once
// What stands in for the desktop's privacy settings: our own small window
// "日历权限", with a switch that records the user's consent and a line that
// tells whether the calendar service was found. open() shows it (one window
// per process) and brings it to the front. Main thread.
#include "calendar/eds/CalendarConsent.h"

#include <QWidget>

#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class VTNativeSwitch;

class CalendarAccessWindow : public QWidget {
    Q_OBJECT
public:
    // Asks whether the calendar service can be reached.
    using ServiceProbe = std::function<QCoro::Task<bool>()>;

    CalendarAccessWindow(CalendarConsent& consent, ServiceProbe probe, QWidget* parent = nullptr);

    VTNativeSwitch* consentSwitch() const { return m_switch; }
    // The service line's state: none while the probe runs.
    std::optional<bool> serviceFound() const { return m_serviceFound; }

    // Where the "打开在线账户" button comes from: the program, when installed.
    static QString onlineAccountsProgram();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> probeService();
    void showConsent();

    CalendarConsent& m_consent;
    ServiceProbe m_probe;
    VTNativeSwitch* m_switch;
    QLabel* m_service;
    std::optional<bool> m_serviceFound;
};

namespace CalendarSystemSettings {
// Opens the calendar-access window over the shared consent.
void open();
// The window open() shows, if it was opened.
CalendarAccessWindow* window();
} // namespace CalendarSystemSettings
