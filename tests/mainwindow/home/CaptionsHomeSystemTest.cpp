// The home page over a real session: flite speech played into a private
// PulseAudio null sink, the real capture and on-device engine, translations
// streamed by the loopback stub service, the session token in a private test
// keyring, records written to a temporary folder.
#include "foundation/ui/VTLabel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/home/CaptionsHome.h"
#include "mainwindow/home/HomeCaptionControls.h"
#include "mainwindow/home/RecentTranscripts.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/SessionTestEnvironment.h"
#include "session/SessionTokenStore.h"
#include "session/lifecycle/ActivityToken.h"
#include "session/ports/ShellHooks.h"
#include "support/FakeCalendarProvider.h"
#include "support/FakeSpeechModels.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"
#include "views/HomeCaptionPreview.h"
#include "views/HomeSymbolButton.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The application's shell turns the main window to the page it is asked for.
class WindowShell final : public ShellHooks {
public:
    // Keeps a reference to the fixture's pointer, not a copy of it, so each call sees whatever
    // state the fixture holds then.
    explicit WindowShell(CaptionState*& state)
        : m_state(state)
    {
    }
    void openMainWindow(MainSection section) override
    {
        // Before any state is set, the request is ignored.
        if (m_state)
            m_state->setMainSection(section);
    }

private:
    CaptionState*& m_state;
};

class CaptionsHomeSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keyring and sound server must be running before any settings or tokens are touched.
        // A failure stops the test with their error text.
        ASSERT_TRUE(secrets.start()) << qPrintable(secrets.error());
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        SettingsStore::resetStandardForTesting();
        SettingsStore& settings = SettingsStore::standard();
        settings.setValue(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
        settings.setValue(QStringLiteral("locale"), QStringLiteral("en-US"));
        // Records go to a temporary folder; the first test checks the saved record's path against
        // it.
        settings.setValue(QStringLiteral("transcriptDir"), records.path());
        // The stub streams the two translation pieces 200 ms apart. The first test waits for "会议"
        // on the card.
        stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                    StubServer::chatAnswer({QStringLiteral("会议"), QStringLiteral("译文")}, 200ms));
    }

    void TearDown() override
    {
        // The window goes first. Then a running or starting session is stopped, and its
        // transcription is given up to 30 s to drain before the state is freed.
        window.reset();
        if (state && (state->running() || state->starting()))
            state->stop();
        if (state)
            waitUntil([&] { return !state->drainingTranscription(); }, 30s);
        stateOwner.reset();
        SettingsStore::resetStandardForTesting();
        L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    }

    void open(bool signedIn)
    {
        // Only a signed-in run stores a token in the private keyring. The check after the state is
        // built shows the state found it, or found none.
        if (signedIn)
            ASSERT_EQ(tokens.save(QStringLiteral("tok-home"), SettingsStore::standard()), SessionTokenStore::Status::Ok);
        CaptionServices services;
        services.settings = &SettingsStore::standard();
        services.tokens = &tokens;
        auto models = std::make_unique<FakeSpeechModels>();
        // Only the en_us model counts as installed, which matches the stored en-US meeting locale.
        models->installed = {QStringLiteral("en_us")};
        services.models = std::move(models);
        services.calendarProviders = {std::make_shared<FakeCalendarProvider>()};
        services.activity = std::make_unique<ActivityToken>(QDBusConnection(QStringLiteral("no-bus-in-this-test")));
        stateOwner = std::make_unique<CaptionState>(std::move(services));
        state = stateOwner.get();
        state->setShell(std::make_shared<WindowShell>(state));
        ASSERT_EQ(state->sessionToken().isEmpty(), !signedIn);
        window = std::make_unique<MainWindow>(*state);
        window->show();
        // The test waits until the home page exists and has loaded its locales at least once.
        ASSERT_TRUE(waitUntil([&] { return home() && home()->localeLoads() > 0; }));
    }

    CaptionsHome* home() const { return window ? window->findChild<CaptionsHome*>() : nullptr; }
    HomeCaptionControls& controls() const { return *home()->controls(); }
    const HomeCaptionPreviewContent& card() const { return home()->preview()->content(); }

    void play(const QStringList& sentences)
    {
        // Speaks the sentences into a WAV file in the work folder and plays it into the private
        // sink. It waits up to 120 s for the player, which must exit with 0.
        const auto speech = FliteSpeech::speak(sentences, work.path());
        ASSERT_TRUE(speech.has_value());
        const QString path = work.filePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(speech->write(path));
        auto player = pulse.play(path, QString(), 100);
        ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
        EXPECT_THAT(player->end(), ExitedWith(0));
    }

    TempHome tempHome;
    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
    PulseServer pulse;
    StubServer stub;
    ScopedEnv serviceUrl{"VANTOREL_TEST_SERVICE_URL", stub.baseUrl().toUtf8()};
    QTemporaryDir work;
    QTemporaryDir records;
    SessionTokenStore tokens{SecretStore::system()};
    std::unique_ptr<CaptionState> stateOwner;
    CaptionState* state = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(CaptionsHomeSystemTest, StartPauseResumeAndStopFromTheHomePage)
{
    open(true);
    EXPECT_TRUE(card().isExample);
    ASSERT_EQ(home()->recentRecords()->rowCount(), 0);

    QTest::mouseClick(controls().primaryButton(), Qt::LeftButton);
    // The test waits until the session runs or has stopped starting. The status is printed when it
    // ended up not running.
    ASSERT_TRUE(waitUntil([&] { return state->running() || !state->starting(); }, 120s));
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    EXPECT_EQ(controls().primaryButton()->text(), QStringLiteral("停止字幕"));
    EXPECT_FALSE(card().isExample);

    play(FliteSpeech::meetingSentences().mid(0, 3));
    // Recognised words and their streamed translation reach the card.
    ASSERT_TRUE(waitUntil([&] { return FliteSpeech::words(card().source).size() >= 4
                                       && card().translation.contains(QStringLiteral("会议")); }, 60s))
        << "source: " << card().source.toStdString() << " translation: " << card().translation.toStdString();
    EXPECT_FALSE(home()->preview()->sourceLine()->isHidden());
    EXPECT_FALSE(home()->preview()->translationLine()->isHidden());

    QTest::mouseClick(controls().pauseButton(), Qt::LeftButton);
    // Pausing takes effect at once, while resuming is waited for.
    ASSERT_TRUE(state->paused());
    EXPECT_EQ(home()->statusLine()->text(), QStringLiteral("已暂停"));
    EXPECT_EQ(home()->preview()->statusLine()->text(), QStringLiteral("已暂停"));

    QTest::mouseClick(controls().pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !state->paused() && !state->resuming(); }, 60s));
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    play(FliteSpeech::meetingSentences().mid(3, 1));

    // A record is kept once the session has lasted 30 s.
    const QDateTime started = state->sessionStartedAt().value_or(QDateTime::currentDateTime());
    // One second beyond the 30 s needed, measured from the session's own start time or, lacking
    // one, from now.
    waitUntil([&] { return QDateTime::currentDateTime() > started.addSecs(31); }, 60s);
    QTest::mouseClick(controls().primaryButton(), Qt::LeftButton);
    EXPECT_FALSE(state->running());
    // The record row appears asynchronously after the stop.
    ASSERT_TRUE(waitUntil([&] { return home()->recentRecords()->rowCount() == 1; }, 60s)) << state->status().toStdString();
    EXPECT_TRUE(home()->recentRecords()->files().first().path.startsWith(records.path()));
    EXPECT_TRUE(home()->recentRecords()->emptyText()->isHidden());
}

TEST_F(CaptionsHomeSystemTest, SignedOutTheStartTurnsTheWindowToSettingsAndTheHintWaitsAtHome)
{
    open(false);
    // Signed out, the start click does not run. It sets the status to "未登录" and, through
    // WindowShell, turns the window to settings, which removes the home page.
    QTest::mouseClick(controls().primaryButton(), Qt::LeftButton);
    EXPECT_FALSE(state->running());
    EXPECT_EQ(state->status(), QStringLiteral("未登录"));
    ASSERT_TRUE(waitUntil([&] { return state->mainSection() == MainSection::settings && !home(); }));

    // Back on the captions section, a new home page is built. It still shows the status and the
    // sign-in hint.
    state->setMainSection(MainSection::captions);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }));
    EXPECT_EQ(home()->statusLine()->text(), QStringLiteral("未登录"));
    EXPECT_FALSE(home()->signInHint()->isHidden());
    EXPECT_EQ(home()->signInHintText()->text(), QStringLiteral("登录后才能开始翻译字幕。"));
}

} // namespace
