#pragma once
// The card on the captions home page through which the user connects the
// desktop's calendars and picks the meeting the next caption session belongs
// to. While captions run (or start) it shrinks to a read-only line about the
// chosen meeting, and draws nothing without one.
//
// It owns no calendar data: everything it shows follows the coordinator, and
// picking or clearing a meeting writes the coordinator's selectedContext.
// Main thread.
#include <QPointer>
#include <QWidget>

class CalendarCoordinator;
class CalendarMeetingPicker;
class QVBoxLayout;
struct CalendarEventCandidate;

class CalendarMeetingCard : public QWidget {
    Q_OBJECT
public:
    CalendarMeetingCard(CalendarCoordinator& coordinator, bool isRunning, QWidget* parent = nullptr);

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    // The open picker sheet, if any.
    CalendarMeetingPicker* picker() const { return m_picker; }
    void showPicker();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildRunning();
    void buildContent();
    QWidget* candidateDetails(const CalendarEventCandidate& candidate);

    CalendarCoordinator& m_coordinator;
    bool m_running;
    QVBoxLayout* m_layout;
    QPointer<CalendarMeetingPicker> m_picker;
};
