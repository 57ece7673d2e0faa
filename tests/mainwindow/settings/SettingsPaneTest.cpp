// The settings page's frame: its sections, the launch-at-login alert and the
// caption-setting rows.
#include "SettingsTestSupport.h"
#include "calendar/views/DesktopCalendarSettingsRow.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/settings/CaptionSettingRow.h"
#include "mainwindow/settings/GeneralSettingsSection.h"
#include "mainwindow/settings/SettingsSection.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

using settings_test::SettingsFixture;

// The shared fixture as it is: every test calls open() itself.
class SettingsPaneTest : public SettingsFixture {};

TEST_F(SettingsPaneTest, SevenHeadedSectionsInTheirOrderInOneScrollingForm)
{
    open();
    QStringList titles;
    // The titles come in the order the pane keeps its sections, which is the order they appear on
    // the page.
    for (SettingsSection* section : pane->sections())
        titles.append(section->title());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("账号"), QStringLiteral("快捷键"), QStringLiteral("日历"),
                                   QStringLiteral("会议总结"), QStringLiteral("更新"), QStringLiteral("字幕窗"),
                                   QStringLiteral("常规")}));
    // Each of the seven sections holds exactly one row.
    for (SettingsSection* section : pane->sections())
        EXPECT_EQ(section->rowCount(), 1) << qPrintable(section->title());
    // Index 2 is the calendar section in the order above, and it holds the desktop calendar row.
    EXPECT_EQ(pane->sections()[2]->findChildren<DesktopCalendarSettingsRow*>().size(), 1);
    ASSERT_NE(pane->scrollArea()->widget(), nullptr);
    // Checked on the scroll area's content widget, so every row inherits the 13-pixel size unless
    // it sets its own.
    EXPECT_EQ(pane->scrollArea()->widget()->font().pixelSize(), 13);
    EXPECT_TRUE(pane->scrollArea()->widgetResizable());
}

TEST_F(SettingsPaneTest, AFailedLoginItemChangeShowsTheAlertOnceUntilDismissed)
{
    open();
    // While failure is set, every change through the scripted controller returns it and leaves
    // enabled as it was.
    loginItem.failure = QStringLiteral("Permission denied <system>");
    VTNativeSwitch* launch = pane->general()->launchSwitch();
    ASSERT_FALSE(launch->isChecked());
    // One flip makes one change; the failure puts the switch back off and opens one alert with the
    // error text.
    settings_test::flip(launch);
    EXPECT_FALSE(launch->isChecked()) << "the switch goes back";
    EXPECT_EQ(loginItem.changes, 1);
    auto alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->text(), QStringLiteral("无法更改登录启动设置"));
    EXPECT_EQ(alerts[0]->informativeText(), QStringLiteral("Permission denied <system>"));
    ASSERT_EQ(alerts[0]->buttons().size(), 1);
    EXPECT_EQ(alerts[0]->buttons()[0]->text(), QStringLiteral("好"));

    alerts[0]->buttons()[0]->click();
    // Deferred deletions are flushed so a closed box is gone from the top-level widgets before
    // openAlerts looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openAlerts().isEmpty());
    // Dismissing the alert also clears the pane's stored error, which is what lets the next
    // failure show it again.
    EXPECT_FALSE(pane->launchAtLogin().errorMessage().has_value());

    // The next failure brings it back once; Escape dismisses it too.
    settings_test::flip(launch);
    alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    // Escape dismisses the alert as the button does, with the same clearing of the error.
    QTest::keyClick(alerts[0], Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_FALSE(pane->launchAtLogin().errorMessage().has_value());

    // Working again: the switch follows the item, no alert.
    loginItem.failure.reset();
    // Without a failure the change sets enabled, and the switch stays on.
    settings_test::flip(launch);
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_TRUE(openAlerts().isEmpty());
}

TEST_F(SettingsPaneTest, ACaptionSettingRowIsOneGroupWithTitleAndValue)
{
    open();
    auto* picker = new VTSegmentedPicker(QStringLiteral("字号"), {{QStringLiteral("小"), QStringLiteral("small")},
                                                                {QStringLiteral("中"), QStringLiteral("medium")}});
    // The row takes the picker as its content and reparents it, so the unique_ptr deleting the row
    // deletes the picker too.
    std::unique_ptr<CaptionSettingRow> row(SettingsPane::captionSetting(QStringLiteral("字号"), QStringLiteral("中"), picker));
    EXPECT_EQ(row->content(), picker);
    EXPECT_EQ(picker->parentWidget(), row.get());
    // Screen readers get the row as one group, its title as the name and the shown value as the
    // value.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Grouping);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("字号"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("中"));
    // setValue changes the accessible value with no new row needed.
    row->setValue(QStringLiteral("小"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("小"));
    const auto labels = row->findChildren<VTLabel*>();
    // Exactly one VTLabel: the title, drawn in the primary text colour.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->colour().name(), VTColor::textPrimary().name());
}

} // namespace
