#pragma once
// The sheet listing today's meetings: picking one makes it the meeting of the
// next caption session and closes the sheet. Window-modal over the card's
// window. Main thread.
#include <QDialog>

class CalendarCoordinator;
class QVBoxLayout;
class VTButton;
struct CalendarEventCandidate;

class CalendarMeetingPicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520; // at least
    static constexpr int sheetHeight = 420;

    explicit CalendarMeetingPicker(CalendarCoordinator& coordinator, QWidget* parent = nullptr);

    // Whether `candidate` is the chosen meeting (same title, start and end).
    bool isSelected(const CalendarEventCandidate& candidate) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    VTButton* row(const CalendarEventCandidate& candidate);

    CalendarCoordinator& m_coordinator;
    VTButton* m_refresh;
    QVBoxLayout* m_body;
};
