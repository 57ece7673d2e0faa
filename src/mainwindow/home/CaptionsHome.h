#pragma once
// The captions home page: where the user starts, pauses, resumes and stops
// captions outside the tray, and sees how they will look. Top to bottom: the
// status line, the sign-in hint, the caption preview, the quick controls with
// the hotkey line, the language pickers, the calendar meeting card, the
// one-time summary consent card and the two newest records.
//
// The page keeps no session data: everything it shows follows the session
// object and every control writes to it. Its own state is the list of supported
// meeting locales, loaded each time the page is shown. Main thread.
#include "foundation/Generation.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class CalendarMeetingCard;
class CaptionState;
class HomeCaptionControls;
class HomeCaptionPreview;
class HomeLanguagePickers;
class RecentTranscripts;
class SummaryConsentCard;
class VTLabel;

class CaptionsHome : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 640;

    explicit CaptionsHome(CaptionState& state, QWidget* parent = nullptr);

    VTLabel* statusLine() const { return m_status; }
    QWidget* signInHint() const { return m_hint; }
    VTLabel* signInHintText() const { return m_hintText; }
    HomeCaptionPreview* preview() const { return m_preview; }
    HomeCaptionControls* controls() const { return m_controls; }
    VTLabel* hotkeyLine() const { return m_hotkey; }
    HomeLanguagePickers* languagePickers() const { return m_pickers; }
    CalendarMeetingCard* meetingCard() const { return m_meeting; }
    SummaryConsentCard* consentCard() const { return m_consent; }
    RecentTranscripts* recentRecords() const { return m_recent; }
    // Locale loads finished so far.
    int localeLoads() const { return m_localeLoads; }

Q_SIGNALS:
    // The installed and supported locales reached the page.
    void localesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadLocales();
    void refreshStatus();
    void refreshHint();
    void refreshPreview();
    void refreshControls();
    void refreshHotkey();

    QPointer<CaptionState> m_state;
    VTLabel* m_status;
    QWidget* m_hint;
    VTLabel* m_hintText;
    HomeCaptionPreview* m_preview;
    HomeCaptionControls* m_controls;
    VTLabel* m_hotkey;
    HomeLanguagePickers* m_pickers;
    CalendarMeetingCard* m_meeting;
    SummaryConsentCard* m_consent;
    RecentTranscripts* m_recent;
    Generation m_loads;
    int m_localeLoads = 0;
};
