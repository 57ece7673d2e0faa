// The meeting-summary and update rows of the settings page.
#include "SettingsTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/settings/SummarySettingsSection.h"
#include "mainwindow/settings/UpdateSettingsSection.h"
#include "summaries/model/MeetingSummaryConsent.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using settings_test::SettingsFixture;

// Adds nothing to SettingsFixture; these tests use its open(), reopen(), pane, session, state(),
// updater and notices.
class SummaryUpdateSettingsTest : public SettingsFixture {};

// Puts the given keys under a top-level "preferences" object, which is the shape open() is passed
// in these tests.
QJsonObject withPreferences(const QJsonObject& preferences)
{
    return QJsonObject{{QStringLiteral("preferences"), preferences}};
}

TEST_F(SummaryUpdateSettingsTest, TheSummarySwitchShowsAndWritesConsentAndFlagTogether)
{
    // consent and flag are the two stored values; shown is the state the switch is expected to
    // display for that pair.
    struct Case {
        const char* consent;
        bool flag;
        bool shown;
    };
    // Only the pair consent "enabled" with the flag true shows the switch on. Every other pair
    // shows it off, including {"enabled", false} and {"disabled", true}.
    const Case cases[] = {
        {"undecided", false, false}, {"undecided", true, false}, {"enabled", false, false},
        {"enabled", true, true},     {"disabled", true, false},
    };
    // Each case calls open() again, so every row starts from its own stored pair and not from the
    // previous flip.
    for (const Case& c : cases) {
        open(withPreferences({{QStringLiteral("meetingSummaryConsent"), QString::fromLatin1(c.consent)},
                              {QStringLiteral("meetingSummaryEnabled"), c.flag}}));
        VTNativeSwitch* toggle = pane->summaries()->summarySwitch();
        EXPECT_EQ(toggle->isChecked(), c.shown) << c.consent << " " << c.flag;

        // One flip writes both keys together. For example, {"undecided", true} shows off, so
        // flipping turns it on and stores "enabled" and true. Turning a switch off stores
        // "disabled" and false.
        settings_test::flip(toggle);
        const bool on = !c.shown;
        EXPECT_EQ(session->settings().string(QStringLiteral("meetingSummaryConsent")),
                  on ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        EXPECT_EQ(session->settings().boolean(QStringLiteral("meetingSummaryEnabled")), on);
        EXPECT_EQ(toggle->isChecked(), on);
    }
    // A change made elsewhere shows at once.
    state().setMeetingSummariesEnabled(false);
    EXPECT_FALSE(pane->summaries()->summarySwitch()->isChecked());
}

TEST_F(SummaryUpdateSettingsTest, AliasesAreStoredWholeAndTabLeavesTheEditor)
{
    open();
    QPlainTextEdit* editor = pane->summaries()->aliasesEditor();
    // The accessible name is compared with the literal Chinese text, so it holds only while the UI
    // language is the fixture's.
    EXPECT_EQ(editor->accessibleName(), QStringLiteral("我的会议称呼"));
    ASSERT_NE(editor->parentWidget(), nullptr);
    // The editor's container is bounded between 72 and 110 pixels high. The editor itself is not
    // measured.
    EXPECT_EQ(editor->parentWidget()->minimumHeight(), 72);
    EXPECT_EQ(editor->parentWidget()->maximumHeight(), 110);

    // Twelve lines, each padded with a space on both sides, so any trimming or cap on the number
    // of lines would change the stored text.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral(" 称呼%1 ").arg(i));
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(editor, QStringLiteral("Ana"));
    // Typed text is stored on each keystroke, with no separate commit step.
    EXPECT_EQ(session->settings().string(QStringLiteral("meetingSummaryAliases")), QStringLiteral("Ana"));
    // Setting the text from code is also written straight to the setting.
    editor->setPlainText(twelve.join(QLatin1Char('\n')));
    EXPECT_EQ(session->settings().string(QStringLiteral("meetingSummaryAliases")), twelve.join(QLatin1Char('\n')))
        << "every line, spaces and all";

    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_FALSE(state().summaryAliasesText().contains(QLatin1Char('\t')));
    // The next visit shows what is stored.
    reopen();
    EXPECT_EQ(pane->summaries()->aliasesEditor()->toPlainText(), twelve.join(QLatin1Char('\n')));
}

// Updates come with the system's packages: the switches show off, whatever
// an older version stored, cannot be changed, and the note says why.
TEST_F(SummaryUpdateSettingsTest, UpdateSwitchesAreOffAndDisabledWithTheNote)
{
    open();
    // Both updater flags are set on before reopen(), so the section is rebuilt while those stored
    // values say on.
    updater->setAutomaticallyChecksForUpdates(true);
    updater->setAutomaticallyDownloadsUpdates(true);
    reopen();
    UpdateSettingsSection* updates = pane->updates();
    for (VTNativeSwitch* control : {updates->checksSwitch(), updates->downloadsSwitch()}) {
        EXPECT_FALSE(control->isChecked()) << qPrintable(control->accessibleLabel());
        EXPECT_FALSE(control->isEnabled()) << qPrintable(control->accessibleLabel());
        // Flipping a disabled switch leaves it off.
        settings_test::flip(control);
        EXPECT_FALSE(control->isChecked());
    }
    EXPECT_EQ(updates->noteLabel()->text(), QStringLiteral("Vantorel 随系统软件包更新，不会自行下载或安装。"));
    // isVisibleTo(pane) checks visibility relative to the pane, whether or not a top-level window
    // is on screen.
    EXPECT_TRUE(updates->noteLabel()->isVisibleTo(pane));
}

TEST_F(SummaryUpdateSettingsTest, CheckingTellsWhereUpdatesComeFromAndTheVersionShows)
{
    open();
    UpdateSettingsSection* updates = pane->updates();
    EXPECT_TRUE(updates->checkButton()->isEnabled());
    // Nothing is ever checked: no "last checked" line anywhere in the section.
    for (const VTLabel* label : updates->findChildren<VTLabel*>())
        EXPECT_FALSE(label->text().startsWith(QStringLiteral("上次检查"))) << qPrintable(label->text());
    updates->checkButton()->click();
    // One click gives exactly one notice. It is recorded as the heading and the explanation joined
    // by '|'.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], UpdaterController::versionHeading() + QLatin1Char('|') + UpdaterController::explanation());

    // The application version is process-wide, so it is saved here and restored at the end for
    // later tests.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    EXPECT_EQ(UpdateSettingsSection::versionText(), QStringLiteral("当前版本 1.4.2"));
    QCoreApplication::setApplicationVersion(QString());
    // An empty version is shown as "?".
    EXPECT_EQ(UpdateSettingsSection::versionText(), QStringLiteral("当前版本 ?"));
    QCoreApplication::setApplicationVersion(saved);
}

} // namespace
