// The caption-window rows of the settings page: which rows each surface and
// mode has, what each control writes, the opacity slider, the screen-sharing
// row and what assistive technologies read.
#include "SettingsTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/settings/CaptionSettingRow.h"
#include "mainwindow/settings/CaptionWindowRules.h"
#include "mainwindow/settings/CaptionWindowSection.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"

#include <QAccessible>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

using settings_test::SettingsFixture;

// section() dereferences pane->captionWindow(), so open() must have run first. openWith opens a
// default session and then sets the surface and the mode, both of which decide which rows exist.
class CaptionWindowSectionTest : public SettingsFixture {
protected:
    CaptionWindowSection& section() { return *pane->captionWindow(); }

    void openWith(const QString& surface, EffectiveMode mode = EffectiveMode::meeting)
    {
        open();
        state().setCaptionSurface(surface);
        state().setEffectiveMode(mode);
    }

    // Gives null when there is no row with that title or its content is not a VTSegmentedPicker.
    VTSegmentedPicker* pickerOf(const QString& title)
    {
        CaptionSettingRow* row = section().pickerRow(title);
        return row ? qobject_cast<VTSegmentedPicker*>(row->content()) : nullptr;
    }

    // Clicks the segment of `picker` showing `text`.
    static void choose(VTSegmentedPicker* picker, const QString& text)
    {
        // Clicks the first segment whose text matches. If none matches, ADD_FAILURE records a
        // failure and the test goes on.
        for (VTButton* segment : picker->segments()) {
            if (segment->text() == text) {
                segment->click();
                return;
            }
        }
        ADD_FAILURE() << "no segment " << qPrintable(text);
    }
};

// Island rows (height and collapse) exist only for the island in meeting mode. Window rows
// (opacity and click-through) exist for the window surface in either mode. The island in video
// mode has neither.
TEST_F(CaptionWindowSectionTest, TheRowsFollowTheSurfaceAndTheMode)
{
    const QString height = QStringLiteral("高度"), collapse = QStringLiteral("无人说话后收回");
    // The opacity row is listed in rowTitles under its object name rather than a visible title.
    const QString opacity = QStringLiteral("vt-caption-opacity");
    const QString clickThrough = QStringLiteral("紧凑字幕点击穿透（鼠标直接点到下面的窗口）");
    struct Case {
        const char* what;
        QString surface;
        EffectiveMode mode;
        bool islandRows, windowRows;
        QString hint;
    };
    const Case cases[] = {
        {"window", QStringLiteral("window"), EffectiveMode::meeting, false, true,
         QStringLiteral("桌面窗口可拖动、可改大小。")},
        {"window in video mode", QStringLiteral("window"), EffectiveMode::video, false, true,
         QStringLiteral("桌面窗口可拖动、可改大小。")},
        {"island in a meeting", QStringLiteral("island"), EffectiveMode::meeting, true, false,
         QStringLiteral("灵动岛贴在屏幕顶部；桌面窗口可拖动、可改大小。")},
        {"island in video mode", QStringLiteral("island"), EffectiveMode::video, false, false,
         QStringLiteral("灵动岛贴在屏幕顶部；桌面窗口可拖动、可改大小。")},
    };
    for (const Case& c : cases) {
        openWith(c.surface, c.mode);
        const QStringList titles = section().rowTitles();
        EXPECT_EQ(titles.contains(height), c.islandRows) << c.what;
        EXPECT_EQ(titles.contains(collapse), c.islandRows) << c.what;
        EXPECT_EQ(titles.contains(opacity), c.windowRows) << c.what;
        EXPECT_EQ(titles.contains(clickThrough), c.windowRows) << c.what;
        EXPECT_EQ(section().surfaceHint()->text(), c.hint) << c.what;
        // Always there, in their order.
        QStringList always;
        // With the four conditional rows removed, the same seven rows must remain, in this order,
        // for every surface and mode.
        for (const QString& t : titles) {
            if (t != height && t != collapse && t != opacity && t != clickThrough)
                always.append(t);
        }
        EXPECT_EQ(always, (QStringList{QStringLiteral("字幕位置"), QStringLiteral("显示内容"), QStringLiteral("字幕窗宽度"),
                                       QStringLiteral("字幕长度"), QStringLiteral("译文字号"), QStringLiteral("字体"),
                                       QStringLiteral("允许字幕窗出现在屏幕共享中")}))
            << c.what;
    }
    // A change of mode alone rebuilds the rows.
    openWith(QStringLiteral("island"), EffectiveMode::meeting);
    // The mode is changed without reopening, which shows the section rebuilds its rows on a mode
    // change alone.
    state().setEffectiveMode(EffectiveMode::video);
    EXPECT_FALSE(section().rowTitles().contains(height));
}

// The section speaks of this desktop in every UI language: the island sits at
// the top of the screen (there is no camera housing to hang from) and
// captions stop from the tray (there is no menu bar).
TEST_F(CaptionWindowSectionTest, TheNotesUseLinuxWordingInEveryLanguage)
{
    // These words belong to the other platform, in the five UI languages. Matching is
    // case-insensitive, so a capitalised "Camera" is caught too.
    const QStringList otherPlatform{QStringLiteral("摄像头"), QStringLiteral("鏡頭"),   QStringLiteral("カメラ"),
                                    QStringLiteral("camera"), QStringLiteral("카메라"), QStringLiteral("菜单栏"),
                                    QStringLiteral("選單列"), QStringLiteral("メニューバー"), QStringLiteral("menu bar"),
                                    QStringLiteral("메뉴 막대")};
    const struct {
        const char* code;
        QString top, tray;
    } cases[] = {
        {"zh-Hans", QStringLiteral("屏幕顶部"), QStringLiteral("托盘")},
        {"zh-Hant", QStringLiteral("螢幕頂端"), QStringLiteral("系統匣")},
        {"ja", QStringLiteral("画面の上端"), QStringLiteral("トレイ")},
        {"en", QStringLiteral("top of the screen"), QStringLiteral("tray")},
        {"ko", QStringLiteral("화면 위쪽"), QStringLiteral("트레이")},
    };
    for (const auto& c : cases) {
        QString shown;
        // The language is set globally before open() and also stored in the preferences, so every
        // label is built in that language.
        L10n::setUiLanguage(QString::fromLatin1(c.code));
        // Text is gathered from both surfaces because the island and the window each show
        // different notes.
        for (const char* surface : {"island", "window"}) {
            open(QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QString::fromLatin1(c.code)}}}});
            state().setCaptionSurface(QString::fromLatin1(surface));
            for (const QLabel* label : section().findChildren<QLabel*>())
                shown += label->text() + QLatin1Char('\n');
        }
        for (const QString& word : otherPlatform)
            EXPECT_FALSE(shown.contains(word, Qt::CaseInsensitive)) << c.code << " " << qPrintable(word);
        EXPECT_TRUE(shown.contains(c.top)) << c.code;
        EXPECT_TRUE(shown.contains(c.tray)) << c.code;
    }
    // L10n's language is global, so it is put back to zh-Hans and the pane is reopened for the
    // Chinese strings the other tests expect.
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    open();
}

// Choosing a surface on the picker stores it, marks it with captionSurfaceUserSelected and
// rebuilds the rows, so the window's opacity slider appears.
TEST_F(CaptionWindowSectionTest, ChoosingASurfaceIsTheUsersChoiceAndRebuildsTheRows)
{
    openWith(QStringLiteral("island"));
    choose(pickerOf(QStringLiteral("字幕位置")), QStringLiteral("桌面窗口"));
    EXPECT_EQ(state().captionSurface(), QStringLiteral("window"));
    EXPECT_EQ(session->settings().boolean(QStringLiteral("captionSurfaceUserSelected")), true);
    EXPECT_NE(section().opacitySlider(), nullptr);
    // The row's value is the shown label of the choice, not the stored id.
    EXPECT_EQ(section().pickerRow(QStringLiteral("字幕位置"))->value(), QStringLiteral("桌面窗口"));

    // A surface set elsewhere shows without being taken for the user's choice.
    open();
    state().setCaptionSurface(QStringLiteral("window"));
    // A surface set through the state moves the picker's selection but writes no user-selected
    // flag.
    EXPECT_EQ(pickerOf(QStringLiteral("字幕位置"))->selection().toString(), QStringLiteral("window"));
    EXPECT_FALSE(session->settings().contains(QStringLiteral("captionSurfaceUserSelected")));
}

// Each picker stores an id rather than its label. For example, "宽" is stored as "large" for the
// width, and "低" as "small" for the island height. The height picker is a CaptionSizeLevelPicker.
TEST_F(CaptionWindowSectionTest, EachPickerWritesItsProperty)
{
    openWith(QStringLiteral("island"));
    choose(pickerOf(QStringLiteral("显示内容")), QStringLiteral("仅译文"));
    choose(pickerOf(QStringLiteral("字幕窗宽度")), QStringLiteral("宽"));
    choose(pickerOf(QStringLiteral("高度")), QStringLiteral("低"));
    choose(pickerOf(QStringLiteral("字幕长度")), QStringLiteral("长"));
    choose(pickerOf(QStringLiteral("译文字号")), QStringLiteral("大"));
    choose(pickerOf(QStringLiteral("字体")), QStringLiteral("等宽"));
    choose(pickerOf(QStringLiteral("无人说话后收回")), QStringLiteral("关"));
    const SettingsStore& stored = session->settings();
    EXPECT_EQ(stored.string(QStringLiteral("captionDisplay")), QStringLiteral("translation"));
    EXPECT_EQ(stored.string(QStringLiteral("captionWidthLevel")), QStringLiteral("large"));
    EXPECT_EQ(stored.string(QStringLiteral("islandHeightLevel")), QStringLiteral("small"));
    EXPECT_EQ(stored.string(QStringLiteral("chunkLength")), QStringLiteral("long"));
    EXPECT_EQ(stored.string(QStringLiteral("captionFontLevel")), QStringLiteral("large"));
    EXPECT_EQ(stored.string(QStringLiteral("captionFontFamily")), QStringLiteral("mono"));
    EXPECT_EQ(stored.string(QStringLiteral("islandCollapseLevel")), QStringLiteral("off"));
    EXPECT_NE(qobject_cast<CaptionSizeLevelPicker*>(pickerOf(QStringLiteral("高度"))), nullptr);
    EXPECT_EQ(section().pickerRow(QStringLiteral("字体"))->value(), QStringLiteral("等宽"));
}

// opacityText truncates, so 0.925 reads 92% rather than 93%. The slider holds opacity × 1000 over
// 600..1000, so the default 0.92 sits at 920.
TEST_F(CaptionWindowSectionTest, TheOpacitySliderShowsTruncatedPercentsWithinItsBounds)
{
    struct Case {
        double opacity;
        QString text;
    };
    const Case cases[] = {{0.6, QStringLiteral("背景不透明度 60%")},
                          {1.0, QStringLiteral("背景不透明度 100%")},
                          {0.925, QStringLiteral("背景不透明度 92%")},
                          {0.92, QStringLiteral("背景不透明度 92%")}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptionWindowSection::opacityText(c.opacity), c.text) << c.opacity;

    openWith(QStringLiteral("window"));
    QSlider* slider = section().opacitySlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->objectName(), QStringLiteral("vt-caption-opacity"));
    EXPECT_EQ(VTFocusRing::of(slider)->radius(), 6);
    EXPECT_EQ(slider->minimum(), 600);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_EQ(slider->value(), 920) << "the default 0.92";
    EXPECT_EQ(section().opacityLabel()->text(), QStringLiteral("背景不透明度 92%"));

    // 925 is stored as exactly 0.925 while the label, and the slider's accessible name with it,
    // still read 92%.
    slider->setValue(925);
    EXPECT_DOUBLE_EQ(state().captionOpacity(), 0.925);
    EXPECT_EQ(section().opacityLabel()->text(), QStringLiteral("背景不透明度 92%"));
    EXPECT_EQ(slider->accessibleName(), QStringLiteral("背景不透明度 92%"));
    // QSlider clamps 100 to its minimum of 600, so the opacity becomes 0.6.
    slider->setValue(100);
    EXPECT_DOUBLE_EQ(state().captionOpacity(), 0.6) << "the slider stops at 60 %";
    // The slider takes the End key only with focus. End moves it to 1000, which stores 1.0 both in
    // the state and in the settings.
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(state().captionOpacity(), 1.0);
    EXPECT_EQ(session->settings().number(QStringLiteral("captionOpacity")), 1.0);
    // A value set elsewhere moves the slider.
    state().setCaptionOpacity(0.7);
    // 0.7 set on the state maps back to 700 on the slider.
    EXPECT_EQ(slider->value(), 700);
}

// Captions always appear in a share on this desktop: the switch says so (on)
// whatever was stored, and cannot be changed.
TEST_F(CaptionWindowSectionTest, ScreenSharingIsShownOnAndUnavailableWithTheLinuxNote)
{
    // Checks both surfaces with both stored values. The switch is always disabled and checked.
    // Flipping it leaves the state at the stored value, and changing the state does not uncheck
    // it.
    for (const QString& surface : {QStringLiteral("window"), QStringLiteral("island")}) {
        for (const bool stored : {false, true}) {
            open(QJsonObject{{QStringLiteral("preferences"),
                              QJsonObject{{QStringLiteral("captionsInScreenShare"), stored}}}});
            state().setCaptionSurface(surface);
            VTNativeSwitch* share = section().screenShareSwitch();
            EXPECT_FALSE(share->isEnabled()) << qPrintable(surface);
            EXPECT_TRUE(share->isChecked()) << qPrintable(surface) << stored;
            EXPECT_EQ(section().screenShareNote()->text(),
                      QStringLiteral("Linux 桌面无法把字幕窗排除在屏幕共享之外：共享整个屏幕时，对方会看到字幕。"));
            // Flipping the disabled switch must not reach the state, which still holds what the
            // preferences stored.
            settings_test::flip(share);
            EXPECT_EQ(state().captionsVisibleInScreenShare(), stored) << "a disabled switch changes nothing";
            EXPECT_TRUE(share->isChecked());
            state().setCaptionsVisibleInScreenShare(!stored);
            EXPECT_TRUE(share->isChecked()) << "a stored value elsewhere does not turn it off";
        }
    }
}

// Click-through starts off. Flipping it sets the session's flag and stores captionClickThrough as
// true.
TEST_F(CaptionWindowSectionTest, ClickThroughWritesTheSessionsFlag)
{
    openWith(QStringLiteral("window"));
    ASSERT_NE(section().clickThroughSwitch(), nullptr);
    EXPECT_FALSE(section().clickThroughSwitch()->isChecked());
    settings_test::flip(section().clickThroughSwitch());
    EXPECT_TRUE(state().captionClickThrough());
    EXPECT_EQ(session->settings().boolean(QStringLiteral("captionClickThrough")), true);
}

// The label functions fall back on unknown ids. surfaceLabel is case-sensitive, so "Island" reads
// as the window. Unknown size, chunk length and collapse ids read as the middle choice, and an
// unknown font reads as the system one.
TEST_F(CaptionWindowSectionTest, AssistiveTechnologiesReadTheRowsTitleAndChoice)
{
    using namespace CaptionWindowRules;
    struct Case {
        QString got, expected;
    };
    const Case cases[] = {
        {surfaceLabel(QStringLiteral("island")), QStringLiteral("灵动岛")},
        {surfaceLabel(QStringLiteral("Island")), QStringLiteral("桌面窗口")},
        {displayLabel(QStringLiteral("source")), QStringLiteral("仅原文")},
        {displayLabel(QStringLiteral("translation")), QStringLiteral("仅译文")},
        {displayLabel(QStringLiteral("subtitles")), QStringLiteral("双语")}, // as the captions treat it
        {sizeLabel(QStringLiteral("small"), QStringLiteral("窄"), QStringLiteral("宽")), QStringLiteral("窄")},
        {sizeLabel(QStringLiteral("huge"), QStringLiteral("窄"), QStringLiteral("宽")), QStringLiteral("中")},
        {chunkLengthLabel(QStringLiteral("long")), QStringLiteral("长")},
        {chunkLengthLabel(QStringLiteral("")), QStringLiteral("中")},
        {fontFamilyLabel(QStringLiteral("serif")), QStringLiteral("衬线")},
        {fontFamilyLabel(QStringLiteral("comic")), QStringLiteral("系统")},
        {collapseLabel(QStringLiteral("fast")), QStringLiteral("快")},
        {collapseLabel(QStringLiteral("never")), QStringLiteral("中")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // On the page: an unknown stored display reads as both lines.
    open(QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("captionDisplay"), QStringLiteral("subtitles")},
                                                                 {QStringLiteral("captionFontFamily"), QStringLiteral("serif")}}}});
    CaptionSettingRow* display = section().pickerRow(QStringLiteral("显示内容"));
    ASSERT_NE(display, nullptr);
    // The row's accessible interface gives its title as Name and the same text as value() as
    // Value.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(display);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("显示内容"));
    EXPECT_EQ(face->text(QAccessible::Value), display->value());
    EXPECT_EQ(section().pickerRow(QStringLiteral("字体"))->value(), QStringLiteral("衬线"));
    // A font family set on the state changes the row's value without reopening.
    state().setCaptionFontFamily(QStringLiteral("rounded"));
    EXPECT_EQ(section().pickerRow(QStringLiteral("字体"))->value(), QStringLiteral("圆体"));
}

} // namespace
