// The help page: the texts that change with the machine (hotkey, records
// folder, version and build), the about block, the re-run link over a real
// first-run window, and the main window building the page for its section.
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/MainPages.h"
#include "mainwindow/help/AboutView.h"
#include "mainwindow/help/HelpTexts.h"
#include "mainwindow/help/HelpView.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingSignInPage.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionDropHelper.h"
#include "onboarding/ProbeGate.h"
#include "platform/SettingsStore.h"
#include "shell/VantorelApp.h"
#include "support/FakeClock.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/OnboardingWindows.h"
#include "views/SignInTile.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every expected version line below ends in this tagline, after the "v… (…) · " prefix.
const QString kTagline = QStringLiteral("本地转写 + AI 翻译的会议实时字幕");

// versionLine puts "?" in place of a missing version but leaves a missing build as empty brackets.
// For example, an empty version with build 3d3e889 gives "v? (3d3e889) · " plus the tagline.
TEST(HelpTexts, VersionLineStandsInForWhatIsMissing)
{
    struct Case {
        QString version;
        QString build;
        QString line;
    };
    const Case cases[] = {
        {QStringLiteral("0.1.0"), QStringLiteral("3d3e889"), QStringLiteral("v0.1.0 (3d3e889) · ") + kTagline},
        {QString(), QStringLiteral("3d3e889"), QStringLiteral("v? (3d3e889) · ") + kTagline},
        {QStringLiteral("0.1.0"), QString(), QStringLiteral("v0.1.0 () · ") + kTagline},
        {QString(), QString(), QStringLiteral("v? () · ") + kTagline},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpTexts::versionLine(c.version, c.build), c.line) << qPrintable(c.version + c.build);
}

// hotkeyStep takes the hotkey in force and the double-tap name. When the two are equal it uses a
// sentence of its own, and when the hotkey is empty it names the toggle command.
TEST(HelpTexts, HotkeyStepNamesTheHotkeyInForce)
{
    const QString tap = QStringLiteral("双击左 Super");
    EXPECT_EQ(HelpTexts::hotkeyStep(QStringLiteral("Ctrl+Alt+K"), tap),
              QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或按 Ctrl+Alt+K。"));
    // The double tap is no key to press: a sentence of its own, in every language.
    EXPECT_EQ(HelpTexts::hotkeyStep(tap, tap),
              QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或双击左 Super 键。"));
    // In English, both arguments go through trAny, so the equality that picks the double-tap
    // sentence is between the translated names.
    L10n::setUiLanguage(QStringLiteral("en"));
    EXPECT_EQ(HelpTexts::hotkeyStep(trAny(QStringLiteral("双击左 Super")), trAny(QStringLiteral("双击左 Super"))),
              QStringLiteral("2. When the meeting starts, click the Vantorel icon in the tray → Start captions, or "
                             "double-tap the left Super key."));
    // Sets the language back to Chinese so the next expectation, and later tests in the same
    // process, read the zh-Hans texts.
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    // No global hotkey at all (a Wayland session): no key to press, the command to bind instead.
    EXPECT_EQ(HelpTexts::hotkeyStep(QString(), tap),
              QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或用桌面快捷键运行 vantorel --toggle。"));
}

TEST(HelpTexts, BuildIdIsACommitOrNothing)
{
    const QString build = HelpTexts::buildId();
    // The build id must be empty or 4 to 40 lowercase hex digits. The streamed value shows what
    // was read when the pattern fails.
    EXPECT_TRUE(build.isEmpty() || QRegularExpression(QStringLiteral("^[0-9a-f]{4,40}$")).match(build).hasMatch())
        << qPrintable(build);
}

// Inherits tempHome from TempHomeTest. Resetting the standard store before and after each test
// keeps a transcriptDir written here from reaching any other test.
class HelpViewTest : public TempHomeTest {
protected:
    void SetUp() override { SettingsStore::resetStandardForTesting(); }
    void TearDown() override { SettingsStore::resetStandardForTesting(); }
};

TEST_F(HelpViewTest, RecordsStepShowsTheConfiguredFolderAndFollowsAChangeWhenShownAgain)
{
    HelpView unset;
    // With no transcriptDir stored, the step names a Vantorel folder inside the temporary home's
    // documents folder.
    EXPECT_EQ(unset.recordsStep()->text(),
              QStringLiteral("4. 记录在字幕运行时和停止时自动保存到「%1」。").arg(QDir(tempHome.documents()).filePath(QStringLiteral("Vantorel"))));

    const QString first = tempHome.home() + QStringLiteral("/会议/2026");
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), first);
    HelpView page;
    page.resize(704, 600);
    page.show();
    EXPECT_EQ(page.recordsStep()->text(), QStringLiteral("4. 记录在字幕运行时和停止时自动保存到「%1」。").arg(first));

    // The setting changes on the settings page; the help page is shown again.
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), QStringLiteral("~/Records"));
    // Only hiding and showing again makes the page read the setting anew. The stored "~/Records"
    // then shows with "~" expanded to the temporary home.
    page.hide();
    page.show();
    EXPECT_EQ(page.recordsStep()->text(),
              QStringLiteral("4. 记录在字幕运行时和停止时自动保存到「%1/Records」。").arg(tempHome.home()));
}

TEST_F(HelpViewTest, PageHoldsTheFiveStepsTheBoxesTheLinkAndTheAboutBlockAtTheFoot)
{
    int reruns = 0;
    // The second argument is the re-run callback. Counting its calls shows that one click of the
    // link calls it exactly once.
    HelpView page(nullptr, [&] { ++reruns; });
    page.resize(704, 2000);
    page.show();
    ASSERT_EQ(page.usageLines().size(), 5);
    EXPECT_EQ(page.usageLines().at(0)->text(), QStringLiteral("1. 开会前在「语言」里选好会议语言和译文语言。"));
    EXPECT_TRUE(page.hotkeyStep()->text().startsWith(QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标")));
    // Whatever hotkey is in force, the step must keep no unfilled "%@" placeholder.
    EXPECT_FALSE(page.hotkeyStep()->text().contains(QStringLiteral("%@")));
    EXPECT_EQ(page.usageLines().at(4)->text(), QStringLiteral("只字幕你听到的声音；你自己说的话不会被记录。"));
    // Each section title must be the exact text of some QLabel among the page's children. The ||
    // keeps the first match once one is found.
    for (const char* title : {"怎么用", "隐私", "系统要求"}) {
        bool found = false;
        for (const QLabel* label : page.findChildren<QLabel*>())
            found = found || label->text() == QString::fromUtf8(title);
        EXPECT_TRUE(found) << title;
    }

    EXPECT_EQ(page.rerunButton()->text(), QStringLiteral("重新运行首次引导"));
    EXPECT_EQ(page.rerunButton()->buttonStyle(), VTButton::Style::Link);
    page.rerunButton()->click();
    EXPECT_EQ(reruns, 1);

    // The about block spans the column, below the link; its texts are centred.
    AboutView* about = page.about();
    const QRect link = page.rerunButton()->geometry();
    EXPECT_GT(about->geometry().top(), link.bottom());
    // The block is as wide as its parent less 64 pixels.
    EXPECT_EQ(about->width(), about->parentWidget()->width() - 64);
    EXPECT_EQ(about->nameLabel()->text(), QStringLiteral("Vantorel"));
    EXPECT_TRUE(about->versionLabel()->alignment() & Qt::AlignHCenter);
    // The privacy text shows once, in its own box.
    int privacy = 0;
    for (const QLabel* label : page.findChildren<QLabel*>())
        privacy += label->text() == HelpTexts::privacy();
    EXPECT_EQ(privacy, 1);

    // The page lets the detail column's colour through.
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Neither the scroll content nor the viewport fills its own background.
    EXPECT_FALSE(scroll->widget()->autoFillBackground());
    EXPECT_FALSE(scroll->viewport()->autoFillBackground());
}

TEST_F(HelpViewTest, AboutVersionLineReadsTheApplicationVersion)
{
    // The application version is process-wide, so it is saved here and put back after the loop for
    // the tests that follow.
    const QString saved = QCoreApplication::applicationVersion();
    const QString build = HelpTexts::buildId();
    for (const QString& version : {QString(), QStringLiteral("2.4.1")}) {
        QCoreApplication::setApplicationVersion(version);
        AboutView about;
        about.show();
        // An empty version shows as "?". The build comes from buildId, so an empty build gives
        // "()".
        EXPECT_EQ(about.versionLabel()->text(),
                  QStringLiteral("v%1 (%2) · ").arg(version.isEmpty() ? QStringLiteral("?") : version, build) + kTagline);
    }
    QCoreApplication::setApplicationVersion(saved);
}

TEST_F(HelpViewTest, MainWindowBuildsTheHelpPageForItsSection)
{
    ScriptedSession session(QJsonObject{});
    // The unique_ptr frees the built page. qobject_cast gives null unless the page really is a
    // HelpView.
    std::unique_ptr<QWidget> page(MainPages::build(MainSection::help, session.state()));
    EXPECT_NE(qobject_cast<HelpView*>(page.get()), nullptr);
}

class HelpRerunTest : public ::testing::Test {
protected:
    // Builds a real onboarding controller whose permission services come from the fake system. The
    // onboarding hints run on the fake clock.
    HelpRerunTest()
    {
        SettingsStore::resetStandardForTesting();
        controller.setPermissionServices([this] { return system.services(&hints); });
        // The link reaches the first-run window only through the shell's hook.
        VantorelApp::rerunOnboarding = [this] { controller.rerun(); };
    }
    ~HelpRerunTest() override
    {
        // The hook's lambda captures this, so it is cleared before the members are destroyed.
        // Otherwise a later click would call into a dead controller.
        VantorelApp::rerunOnboarding = nullptr;
        SettingsStore::resetStandardForTesting();
    }

    OnboardingView* view() const { return onboarding_windows::view(controller); }
    static int onboardingWindows() { return onboarding_windows::count(); }

    TempHome home;
    ScriptedSession session;
    FakeClock clock;
    // Members are built in declaration order. The clock therefore exists before the hints that
    // take it, and the session exists before the controller that reads its state.
    PermissionDropHelper hints{clock};
    FakeSystem system;
    OnboardingController controller{&session.state()};
};

TEST_F(HelpRerunTest, RerunFromTheSignInPageStartsANewWindowOnTheFirstPageOpenOrClosed)
{
    // The round is run twice: once with the old window still open when the link is clicked, and
    // once with it closed first.
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed first" : "open");
        // Each round starts with no window, so the show() below has to produce one.
        controller.setWindow(nullptr);
        controller.show();
        // The QPointer turns null once the old window is deleted, which the checks after the
        // re-run rely on.
        QPointer<QWidget> old = controller.window();
        ASSERT_NE(view(), nullptr);
        view()->setPage(OnboardingView::signInPage);
        auto* signIn = qobject_cast<OnboardingSignInPage*>(view()->signInContent());
        ASSERT_NE(signIn, nullptr);
        // Typing an address on the old sign-in page gives the fresh window something it must not
        // carry over.
        signIn->emailTile()->click();
        signIn->emailField()->setText(QStringLiteral("ana@example.com"));
        ASSERT_EQ(signIn->email(), QStringLiteral("ana@example.com"));
        if (closedFirst)
            old->close();

        HelpView page;
        // This page gets no callback, so its click can reach the controller only through the hook
        // set in the constructor.
        page.rerunButton()->click();

        QWidget* fresh = controller.window();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old.data());
        EXPECT_TRUE(fresh->isVisible());
        EXPECT_TRUE(old.isNull() || !old->isVisible());
        // The old window goes away by deferred deletion. Flushing those events here lets the
        // QPointer be checked for null at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(old.isNull());
        // Exactly one onboarding window may remain: the fresh one.
        EXPECT_EQ(onboardingWindows(), 1);

        OnboardingView* v = view();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->page(), 0);
        // The counter starts at the first of six pages.
        EXPECT_EQ(v->counterLabel()->text(), QStringLiteral("1 / 6"));
        v->setPage(OnboardingView::signInPage);
        auto* newSignIn = qobject_cast<OnboardingSignInPage*>(v->signInContent());
        ASSERT_NE(newSignIn, nullptr);
        EXPECT_TRUE(newSignIn->email().isEmpty());
        EXPECT_TRUE(newSignIn->emailField()->text().isEmpty());
        // All sign-in state starts over: no address, an empty field and the email form hidden.
        EXPECT_FALSE(newSignIn->showEmailSignIn());
        // Running it again is not finishing it.
        EXPECT_FALSE(SettingsStore::standard().contains(QStringLiteral("onboarded")));
    }
}

} // namespace
