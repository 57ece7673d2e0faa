// The restart offer after a change of the UI language: when a change asks for
// it, which form it takes (captions live or final work pending: "好" only),
// its withdrawal, and what "立即重新启动" does when a new instance starts or not.
#include "foundation/L10n.h"
#include "mainwindow/languages/LanguageRelaunchPrompt.h"
#include "mainwindow/languages/LanguageRelaunchRule.h"
#include "support/ScriptedSession.h"

#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(LanguageRelaunchRuleTest, AskedForOnlyByASupportedLanguageOfAnotherFamily)
{
    struct Case {
        const char* code;
        const char* process;
        bool wanted;
    };
    const Case cases[] = {
        {"zh-Hant", "zh-Hant", false}, // the running family
        {"en", "zh-Hant", true},
        {"zh-Hans", "zh-Hant", true},
        {"ja", "en", true},
        {"en", "en", false},
        {"zh-TW", "zh-Hans", false}, // not one of the UI languages
        {"fr", "en", false},
        {"", "zh-Hans", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " in " + c.process);
        EXPECT_EQ(relaunchPromptWanted(QString::fromUtf8(c.code), QString::fromUtf8(c.process)), c.wanted);
    }
}

TEST(LanguageRelaunchRuleTest, OffersARestartOnlyWithCaptionsIdleAndNoFinalWork)
{
    EXPECT_EQ(relaunchPromptForm(false, false), RelaunchPromptForm::offerRelaunch);
    EXPECT_EQ(relaunchPromptForm(true, false), RelaunchPromptForm::runningOnly);
    EXPECT_EQ(relaunchPromptForm(false, true), RelaunchPromptForm::runningOnly);
    EXPECT_EQ(relaunchPromptForm(true, true), RelaunchPromptForm::runningOnly);
}

namespace {

// A page of a process that runs in Traditional Chinese, with the prompt over
// it; the UI language starts as Simplified Chinese.
class LanguageRelaunchPromptTest : public ::testing::Test {
protected:
    void SetUp() override { open(QJsonObject{}); }
    void TearDown() override
    {
        LanguageRelaunchPrompt::setQuitAction({});
        page.reset();
        session.reset();
        L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    }

    void open(const QJsonObject& script)
    {
        page.reset();
        session = std::make_unique<ScriptedSession>(script);
        state().setUiLanguage(QStringLiteral("zh-Hans"));
        page = std::make_unique<QWidget>();
        prompt = new LanguageRelaunchPrompt(state(), page.get());
        prompt->setProcessLanguageForTesting(QStringLiteral("zh-Hant"));
        prompt->setLauncherForTesting([this] {
            ++launches;
            return launchSucceeds;
        });
        LanguageRelaunchPrompt::setQuitAction([this] { ++quits; });
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    CaptionState& state() { return session->state(); }

    // A change of the UI language, as any window makes it; the prompt answers
    // once the change has been announced.
    void choose(const char* code)
    {
        state().setUiLanguage(QString::fromUtf8(code));
        QCoreApplication::sendPostedEvents();
    }

    // The object names of the presented alert's buttons.
    QStringList buttons() const
    {
        QStringList names;
        if (prompt->alert()) {
            for (QAbstractButton* button : prompt->alert()->buttons())
                names.append(button->objectName());
        }
        return names;
    }

    void press(const char* buttonName)
    {
        ASSERT_TRUE(prompt->alert());
        auto* button = prompt->alert()->findChild<QPushButton*>(QString::fromUtf8(buttonName));
        ASSERT_TRUE(button) << buttonName;
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<QWidget> page;
    LanguageRelaunchPrompt* prompt = nullptr;
    bool launchSucceeds = true;
    int launches = 0;
    int quits = 0;
};

const QStringList offer{QStringLiteral("vt-language-relaunch-now"), QStringLiteral("vt-language-relaunch-later")};
const QStringList okOnly{QStringLiteral("vt-language-relaunch-ok")};

} // namespace

TEST_F(LanguageRelaunchPromptTest, RaisedByAnotherFamilyWithdrawnByTheRunningOne)
{
    choose("zh-Hant"); // "繁體中文": the family this process runs in
    EXPECT_FALSE(prompt->showing());

    choose("en");
    ASSERT_TRUE(prompt->showing());
    QMessageBox* alert = prompt->alert();
    EXPECT_EQ(alert->parent(), page->window());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Vantorel"));
    EXPECT_EQ(alert->text(), L10n::tr(QStringLiteral("重新启动以完成语言切换")));
    EXPECT_EQ(alert->informativeText(),
              L10n::tr(QStringLiteral("文件选择框等系统界面需要重新启动 Vantorel 才能切换语言。")));
    EXPECT_EQ(buttons(), offer);

    // Another language needing a restart keeps the alert that is up.
    choose("ja");
    EXPECT_EQ(prompt->alert(), alert);

    // A change back to the running language, from anywhere, withdraws it.
    choose("zh-Hant");
    EXPECT_FALSE(prompt->showing());
    EXPECT_EQ(launches, 0);

    // "稍后" dismisses only.
    choose("ko");
    press("vt-language-relaunch-later");
    EXPECT_FALSE(prompt->showing());
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(LanguageRelaunchPromptTest, CaptionsLiveOrFinalWorkPendingGetTheRunningForm)
{
    struct Case {
        const char* phase;
        QStringList buttons;
    };
    const Case cases[] = {
        {"idle", offer},
        {"running", okOnly},
        {"paused", okOnly},
        {"starting", okOnly},
        {"draining", okOnly}, // the stop's final transcript and summary are still to come
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        open(QJsonObject{{QStringLiteral("state"), QString::fromUtf8(c.phase)}});
        choose("en");
        ASSERT_TRUE(prompt->showing());
        EXPECT_EQ(buttons(), c.buttons);
        if (c.buttons == okOnly) {
            EXPECT_EQ(prompt->alert()->informativeText(),
                      L10n::tr(QStringLiteral(
                          "字幕运行中。为避免中断，文件选择框等系统界面会在下次启动 Vantorel 时切换语言。")));
            press("vt-language-relaunch-ok");
            EXPECT_FALSE(prompt->showing());
        }
        EXPECT_EQ(launches, 0);
    }
}

TEST_F(LanguageRelaunchPromptTest, AHiddenPageRaisesNothing)
{
    page->hide();
    choose("en");
    EXPECT_FALSE(prompt->showing());
}

TEST_F(LanguageRelaunchPromptTest, RestartNowQuitsOnceAfterANewInstanceStarted)
{
    choose("en");
    press("vt-language-relaunch-now");
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(prompt->showing());
    EXPECT_FALSE(prompt->failureMessage());
}

TEST_F(LanguageRelaunchPromptTest, ANewInstanceThatCannotStartIsReportedAndNothingQuits)
{
    launchSucceeds = false;
    choose("en");
    press("vt-language-relaunch-now");
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(quits, 0);
    QMessageBox* failure = prompt->failureMessage();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), L10n::tr(QStringLiteral("无法重新启动，请退出后重新打开 Vantorel。")));
}

TEST_F(LanguageRelaunchPromptTest, CaptionsStartedWhileTheOfferWasUpTurnItIntoTheRunningForm)
{
    choose("en");
    ASSERT_EQ(buttons(), offer);
    state().setRunning(true);
    press("vt-language-relaunch-now");
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(prompt->showing());
    EXPECT_EQ(buttons(), okOnly);
}

TEST_F(LanguageRelaunchPromptTest, LeavingThePageTakesItsAlertAlong)
{
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* innerPrompt = new LanguageRelaunchPrompt(state(), inner);
    innerPrompt->setProcessLanguageForTesting(QStringLiteral("zh-Hant"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    choose("en");
    QPointer<QMessageBox> alert = innerPrompt->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->parent(), &window);
    delete inner;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alert.isNull());
}
