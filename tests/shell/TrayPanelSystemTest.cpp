// The tray panel against real services: the output switcher over a private
// PulseAudio daemon, and the vantorel program under Xvfb with openbox and a
// tray host, signed in (a private keyring) against the stub service, where a
// click on the tray icon opens the panel, `vantorel --toggle` starts captions,
// and SIGTERM right after a spoken sentence ends the program only once the
// meeting record holds that sentence.
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/MenuStatusBlock.h"
#include "shell/traypanel/OutputDeviceSource.h"
#include "shell/HotkeyDisplayRevision.h"
#include "support/SignedInUser.h"
#include "support/FakeTrayPanel.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/RunTask.h"
#include "support/ScriptedSession.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "support/ToolPath.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

QString run(const QString& command, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(command, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(TrayPanelOutputSystemTest, OneCheckMarkOnTheDefaultSinkAndAChoiceChangesIt)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("twin_a"), QStringLiteral("Twin")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("twin_b"), QStringLiteral("Twin")));
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("twin_b")));

    ScriptedSession session(QJsonObject{
        {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}}});
    SoundServerOutputDevices devices;
    FakeCaptionWindow window;
    HotkeyDisplayRevision revision;
    MenuContent content(session.state(), inertTrayPanelServices(devices, window, revision));
    content.refreshDevices();
    runTask(content.devicesSettled());

    QMenu* menu = content.statusBlock()->switcherMenu();
    QStringList twins;
    QAction* other = nullptr;
    for (QAction* item : menu->actions()) {
        if (item->text().startsWith(QLatin1String("Twin"))) {
            twins.append(item->text());
            if (!item->text().endsWith(QChar(0x2713)))
                other = item;
        }
    }
    EXPECT_EQ(twins.size(), 2);
    EXPECT_EQ(twins.count(QStringLiteral("Twin \u2713")), 1) << twins.join(u'|').toStdString();
    EXPECT_EQ(content.statusBlock()->deviceText(), QStringLiteral("正在听：Twin"));

    ASSERT_NE(other, nullptr);
    other->trigger();
    runTask(content.devicesSettled());
    EXPECT_EQ(pulse.defaultSinkName(), QStringLiteral("twin_a"));
    QStringList checked;
    for (QAction* item : menu->actions()) {
        if (item->text().endsWith(QChar(0x2713)))
            checked.append(item->text());
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("Twin \u2713")});

    // The sound server gone: the row reads "?".
    pulse.stop();
    content.refreshDevices();
    runTask(content.devicesSettled());
    EXPECT_EQ(content.statusBlock()->deviceText(), QStringLiteral("正在听：?"));
    EXPECT_TRUE(menu->actions().isEmpty());
}

namespace {

// The program under Xvfb with openbox and trayer, a private sound server, the
// stub service and a signed-in keyring; US English captions.
class TrayAppSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(secrets.start()) << secrets.error().toStdString();
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                    StubServer::Script().event(StubServer::chatChunk(QStringLiteral("译文"), QStringLiteral("stop"))).done());
        SignedInUser::writeSettings(home, QStringLiteral("tok-tray"));
        ASSERT_TRUE(server.start("1024x600x24"));
        ASSERT_TRUE(server.startWindowManager());
        env = SignedInUser::environment(pulse.environment(), server.display(), home, stub.baseUrl(),
                                        QStringLiteral("vantorel.shell.info=true"));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(tray.waitForStarted());
        app.setProcessEnvironment(env);
        app.start(applicationPath(), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); }, 30s))
            << "no instance socket";
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        tray.kill();
        tray.waitForFinished();
    }

    // What the program wrote to its standard error (its log) so far.
    QString log() { return QString::fromUtf8(app.errors()); }
    // Capture runs: a record stream of ours on the sound server.
    bool capturing() const { return !pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); }
    QString xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments, env); }

    TempHome home;
    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
    PulseServer pulse;
    StubServer stub;
    XServer server;
    QProcessEnvironment env;
    QProcess tray;
    TestProcess app;
};

} // namespace

TEST_F(TrayAppSystemTest, AClickOnTheTrayIconOpensThePanelWithTheKeyboard)
{
    // The tray icon: the program's only window until the panel opens.
    QString icon;
    ASSERT_TRUE(waitUntil([&] {
        icon = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                        QStringLiteral("vantorel")});
        return !icon.isEmpty();
    }, 30s)) << log().toStdString();
    icon = icon.split(u'\n').first();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("4"), QStringLiteral("4"),
             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("tray panel opened")); }, 30s)) << log().toStdString();

    // Next to the icon (trayer sits at the top edge) and the active window.
    const QString opened = log().section(QStringLiteral("tray panel opened at"), 1).section(u'\n', 0, 0).trimmed();
    const QStringList frame = opened.split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(frame.size(), 4) << opened.toStdString();
    EXPECT_LT(frame[1].toInt(), 80) << "below the top-edge tray";
    EXPECT_EQ(frame[2].toInt(), 264);
    ASSERT_TRUE(waitUntil([&] {
        const QString active = xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry")});
        return active.contains(QStringLiteral("x%1").arg(frame[3])) || active.contains(QStringLiteral("264x"));
    }, 30s)) << xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry")}).toStdString();

    // Return runs the focused primary button: captions start.
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return capturing(); }, 60s)) << log().toStdString();

    // Escape closes the panel.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return log().contains(QLatin1String("tray panel closed")); }, 30s)) << log().toStdString();
}

TEST_F(TrayAppSystemTest, ToggleFromALaterLaunchStartsCaptions)
{
    ASSERT_FALSE(capturing());
    EXPECT_THAT(runToEnd(applicationPath(), {QStringLiteral("--toggle")}, env, 30s).end, ExitedWith(0));
    EXPECT_TRUE(waitUntil([&] { return capturing(); }, 60s)) << log().toStdString();
    EXPECT_TRUE(pulse.clientNames().contains(QStringLiteral("Vantorel")));
}

TEST_F(TrayAppSystemTest, SigtermRightAfterASentenceExitsOnceTheRecordHoldsIt)
{
    // Thirty-odd seconds of meeting, so that the session is worth a record,
    // ending with the sentence the quit must not lose.
    QTemporaryDir work;
    const QStringList sentences = FliteSpeech::meetingSentences();
    const auto lead = FliteSpeech::speak({sentences[0], sentences[1], sentences[3], sentences[4]}, work.path(), 5.0);
    const QString last = sentences[2];
    const auto tail = FliteSpeech::speak({last}, work.path(), 0.3);
    ASSERT_TRUE(lead && tail);
    WavFile speech = *lead;
    speech.samples += tail->samples;
    const QString wav = work.filePath(QStringLiteral("meeting.wav"));
    ASSERT_TRUE(speech.write(wav));

    QProcess toggle;
    toggle.setProcessEnvironment(env);
    toggle.start(applicationPath(), {QStringLiteral("--toggle")});
    ASSERT_TRUE(toggle.waitForFinished(30000));
    ASSERT_TRUE(waitUntil([&] { return capturing(); }, 60s)) << log().toStdString();
    auto player = pulse.play(wav, QString(), 100);
    ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(120000)) << log().toStdString();
    EXPECT_THAT(app.end(), ExitedWith(0));

    // The record was complete when the process ended.
    QStringList records;
    QDirIterator it(home.home() + QStringLiteral("/records"), {QStringLiteral("*.md")}, QDir::Files);
    while (it.hasNext())
        records.append(it.next());
    ASSERT_EQ(records.size(), 1) << log().toStdString();
    QFile record(records.first());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(record.readAll());
    const QStringList written = FliteSpeech::words(QString(text).replace(u'\n', u' ').replace(u'`', u' '));
    const QStringList spoken = FliteSpeech::words(last);
    qsizetype found = 0;
    for (const QString& word : spoken)
        found += written.contains(word) ? 1 : 0;
    EXPECT_GE(found * 10, spoken.size() * 6) << text.toStdString() << log().toStdString();
}
