#pragma once
// The language block of the home page: the meeting-language drop-down (the
// meeting locales, then every supported one, the current one always among
// them; " · 需下载" where the model is missing), an arrow, the target-language
// picker (locked while a session runs) and the "更多语言…" link to the
// languages page. Every choice goes straight to the session. Main thread.
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CaptionState;
class QComboBox;
class TargetLanguagePicker;
class VTButton;

class HomeLanguagePickers : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumPickerWidth = 240;

    explicit HomeLanguagePickers(CaptionState& state, QWidget* parent = nullptr);

    // The identifiers every supported locale has, sorted; empty until loaded.
    void setSupportedLocales(const QStringList& identifiers);
    QStringList supportedLocales() const { return m_allLocales; }

    QComboBox* meetingPicker() const { return m_meeting; }
    TargetLanguagePicker* targetPicker() const { return m_target; }
    VTButton* moreLanguagesLink() const { return m_more; }

private:
    void refreshMeetingRows();
    void refreshEnabled();

    QPointer<CaptionState> m_state;
    QStringList m_allLocales;
    QComboBox* m_meeting;
    TargetLanguagePicker* m_target;
    VTButton* m_more;
};
