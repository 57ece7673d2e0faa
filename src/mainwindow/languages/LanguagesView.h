#pragma once
// The languages page: one scrolling form of five children in order:
//   1. "界面语言": the UI languages (native names), bound to uiLanguage;
//   2. the section "常用会议语言": the download switch (autoDownloadModels), the
//      empty text or one row per meeting locale with its model state and a
//      remove button, and the menu "添加会议语言" of the supported locales not
//      listed yet (choosing one appends it, then asks for its model);
//   3. "会议语言（转写）": the supported locales (" · 需下载" where the model is
//      missing; "英语" and "日语" while none are known), through
//      selectMeetingLanguage();
//   4. "译文语言": the target-language picker, locked while a session runs;
//   5. "译文字号": the caption size picker bound to captionFontLevel.
//
// The page keeps only the supported locales, loaded each time it is shown
// (the installed set first, then the supported list sorted by display name);
// a load that ends after the page is gone or shown again lands nowhere. A
// change of the UI language redraws the form in the new language and may
// raise the relaunch prompt. Main thread.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CaptionSizeLevelPicker;
class CaptionSettingRow;
class CaptionState;
class LanguageRelaunchPrompt;
class MeetingLocaleRow;
class QComboBox;
class QMenu;
class QScrollArea;
class QVBoxLayout;
class TargetLanguagePicker;
class VTButton;
class VTLabel;
class VTNativeSwitch;

class LanguagesView : public QWidget {
    Q_OBJECT
public:
    explicit LanguagesView(CaptionState& state, QWidget* parent = nullptr);

    // The supported locales by display name; empty until the first load ends.
    QStringList sourceLocales() const { return m_sourceLocales; }
    // Loads that have ended and landed.
    int completedLoads() const { return m_completedLoads; }
    // The last load could not reach the model catalogue: only installed
    // languages are known, and the add menu says so and offers "重试".
    bool catalogueUnavailable() const { return m_catalogueUnavailable; }

    // The five children of the form, in order.
    QList<QWidget*> formChildren() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QComboBox* uiLanguagePicker() const { return m_uiLanguage; }
    VTNativeSwitch* downloadSwitch() const { return m_download; }
    VTLabel* emptyText() const { return m_empty; }
    QList<MeetingLocaleRow*> localeRows() const { return m_rows; }
    VTButton* addButton() const { return m_add; }
    QMenu* addMenu() const { return m_addMenu; }
    QComboBox* meetingPicker() const { return m_meeting; }
    TargetLanguagePicker* targetPicker() const { return m_target; }
    CaptionSizeLevelPicker* fontSizePicker() const { return m_fontSize; }
    // The offer to restart after a change of the UI language.
    LanguageRelaunchPrompt* relaunchPrompt() const { return m_prompt; }

Q_SIGNALS:
    void localesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void rebuild();
    void startLoad();
    QCoro::Task<> load(Generation::Ticket ticket);
    void setSourceLocales(const QStringList& identifiers, bool catalogueUnavailable = false);
    void addLocale(const QString& identifier);

    void refreshUiLanguage();
    void refreshDownloadSwitch();
    void refreshRows();
    void refreshModelStates();
    void refreshAddMenu();
    void refreshMeetingChoices();
    void refreshTarget();
    void refreshFontSize();
    void refreshLocks();

    QPointer<CaptionState> m_state;
    QStringList m_sourceLocales;
    bool m_catalogueUnavailable = false;
    int m_completedLoads = 0;
    Generation m_loads;
    OwnedTask m_loadTask;

    QWidget* m_body;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    CaptionSettingRow* m_uiLanguageRow = nullptr;
    QWidget* m_localesSection = nullptr;
    CaptionSettingRow* m_meetingRow = nullptr;
    CaptionSettingRow* m_targetRow = nullptr;
    CaptionSettingRow* m_fontSizeRow = nullptr;
    QComboBox* m_uiLanguage = nullptr;
    VTNativeSwitch* m_download = nullptr;
    VTLabel* m_empty = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QList<MeetingLocaleRow*> m_rows;
    VTButton* m_add = nullptr;
    QMenu* m_addMenu = nullptr;
    QComboBox* m_meeting = nullptr;
    TargetLanguagePicker* m_target = nullptr;
    CaptionSizeLevelPicker* m_fontSize = nullptr;
    LanguageRelaunchPrompt* m_prompt = nullptr;
};
