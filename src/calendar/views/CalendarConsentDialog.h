#pragma once
// The question the calendar provider asks before it reads anything:
// "允许 Vantorel 读取你的日历？" with "不允许" and "允许". Closing the dialog
// gives no answer. Main thread.
#include "calendar/eds/CalendarConsentPrompt.h"

#include <QDialog>

class VTButton;

class CalendarConsentDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalendarConsentDialog(QWidget* parent = nullptr);

    VTButton* refuseButton() const { return m_refuse; }
    VTButton* allowButton() const { return m_allow; }
    // allow after "允许", refuse after "不允许", closed otherwise.
    CalendarConsentAnswer answer() const { return m_answer; }

private:
    VTButton* m_refuse;
    VTButton* m_allow;
    CalendarConsentAnswer m_answer = CalendarConsentAnswer::closed;
};

// The prompt the application installs: shows the dialog and waits for it.
class CalendarConsentDialogPrompt final : public CalendarConsentPrompt {
public:
    QCoro::Task<CalendarConsentAnswer> ask() override;
    // Installs this prompt for the providers unless one is installed; the
    // calendar views call it, as they are where access is requested from.
    static void installIfNone();
    // Called with each dialog just shown (tests answer it).
    static void setShownHookForTesting(std::function<void(CalendarConsentDialog*)> hook);
};
