#pragma once
// The settings page's calendar row: the state of access to the desktop's
// calendars and the action that fits it. Main thread.
#include <QWidget>

class CalendarCoordinator;
class QHBoxLayout;
class QVBoxLayout;
class VTLabel;

class DesktopCalendarSettingsRow : public QWidget {
    Q_OBJECT
public:
    explicit DesktopCalendarSettingsRow(CalendarCoordinator& coordinator, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void buildStatusControl();

    CalendarCoordinator& m_coordinator;
    QHBoxLayout* m_status;
    VTLabel* m_path;
};
