// The ways a desktop ends the vantorel program while captions run, against
// real services: the program under Xvfb with a tray host, a private sound
// server, the stub service, a signed-in keyring, and a stand-in for logind on
// a private bus given as the system bus. A hang-up ends it only once the
// meeting record holds the last sentence; logind's sleep pauses captions and
// finds the record written before the delay lock is let go, the wake resumes
// them, and its shutdown finds the stop's final record written, also at
// logind's default delay when the service holds the last translations; a
// session manager's log-out (XSMP, through the vt-session-manager tool) is
// answered only once the record holds the last sentence.
#include "support/SignedInUser.h"
#include "support/FakeLogin1.h"
#include "support/FliteSpeech.h"
#include "support/PrivateBus.h"
#include "support/PulseServer.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "support/ToolPath.h"

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString sessionManager = QStringLiteral(VT_TOOLS_DIR "/vt-session-manager");
const QString busName = QStringLiteral("session-end-login1");
const QString sleepDelayLock = QStringLiteral("shutdown:sleep");
const QString sleepDelayMode = QStringLiteral("delay");
constexpr qulonglong logindDelayUSec = 60'000'000;

class SessionEndSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(secrets.start()) << secrets.error().toStdString();
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        ASSERT_TRUE(systemBus.start()) << systemBus.error().toStdString();
        login1Bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(systemBus.address(), busName));
        login1.delayUSec = logindDelayUSec;
        ASSERT_TRUE(login1.serve(*login1Bus));
        stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                    StubServer::Script().event(StubServer::chatChunk(QStringLiteral("译文"), QStringLiteral("stop"))).done());
        SignedInUser::writeSettings(home, QStringLiteral("tok-session-end"));
        ASSERT_TRUE(server.start("1024x600x24"));
        ASSERT_TRUE(server.startWindowManager());
        env = SignedInUser::environment(pulse.environment(), server.display(), home, stub.baseUrl(),
                                        QStringLiteral("vantorel.shell.info=true"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus.address());
        env.remove(QStringLiteral("SESSION_MANAGER"));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(tray.waitForStarted());
        makeSpeech();
    }
    void TearDown() override
    {
        for (QProcess* process : std::initializer_list<QProcess*>{&app, &manager, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        login1Bus->unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        login1Bus.reset();
        QDBusConnection::disconnectFromBus(busName);
    }

    // Starts the program (with `extra` in its environment) and waits for its instance socket.
    void launch(const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment launchEnv = env;
        for (const QString& key : extra.keys())
            launchEnv.insert(key, extra.value(key));
        app.setProcessEnvironment(launchEnv);
        // A hang-up ignored by whoever runs the tests would stay ignored (nohup).
        app.setChildProcessModifier([] { ::signal(SIGHUP, SIG_DFL); });
        app.start(applicationPath(), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); }, 30s))
            << "no instance socket";
    }
    // `vantorel --toggle` from a later launch, then capture runs.
    void startCaptions()
    {
        QProcess toggle;
        toggle.setProcessEnvironment(env);
        toggle.start(applicationPath(), {QStringLiteral("--toggle")});
        ASSERT_TRUE(toggle.waitForFinished(30000));
        ASSERT_TRUE(waitUntil([&] { return capturing(); }, 60s)) << log().toStdString();
    }
    // The speech, made before the program runs (flite blocks this thread,
    // which also answers for logind).
    void makeSpeech()
    {
        const QStringList s = FliteSpeech::meetingSentences();
        // Thirty-odd seconds of meeting, enough for a record; then the last sentence.
        const auto meeting = FliteSpeech::speak({s[0], s[1], s[3], s[4]}, work.path(), 5.0);
        const auto last = FliteSpeech::speak({lastSentence()}, work.path(), 0.3);
        ASSERT_TRUE(meeting && last);
        ASSERT_TRUE(meeting->write(work.filePath(QStringLiteral("meeting.wav"))));
        ASSERT_TRUE(last->write(work.filePath(QStringLiteral("last.wav"))));
    }
    // Plays one of them and waits until it ended.
    void play(const QString& name)
    {
        auto player = pulse.play(work.filePath(name), QString(), 100);
        ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
    }
    void playMeeting() { play(QStringLiteral("meeting.wav")); }
    void playLastSentence() { play(QStringLiteral("last.wav")); }
    static QString lastSentence() { return FliteSpeech::meetingSentences()[2]; }

    // What the program wrote to its standard error (its log) so far.
    QString log() { return QString::fromUtf8(app.errors()); }
    bool capturing() const { return !pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); }

    // The one meeting record's path; empty when there is none or several.
    QString recordPath() const
    {
        QStringList records;
        QDirIterator it(home.home() + QStringLiteral("/records"), {QStringLiteral("*.md")}, QDir::Files);
        while (it.hasNext())
            records.append(it.next());
        return records.size() == 1 ? records.first() : QString();
    }
    QString record() const
    {
        QFile file(recordPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // At least `tenths` of the words of `sentence` are in the record (after `marker`, when given).
    bool recordHolds(const QString& sentence, int tenths = 6, const QString& marker = {}) const
    {
        QString text = record();
        if (!marker.isEmpty())
            text = text.section(marker, 1);
        const QStringList written = FliteSpeech::words(text.replace(u'\n', u' ').replace(u'`', u' '));
        const QStringList spoken = FliteSpeech::words(sentence);
        qsizetype found = 0;
        for (const QString& word : spoken)
            found += written.contains(word) ? 1 : 0;
        return found * 10 >= spoken.size() * tenths;
    }

    TempHome home;
    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
    PulseServer pulse;
    StubServer stub;
    PrivateBus systemBus;
    std::unique_ptr<QDBusConnection> login1Bus;
    FakeLogin1 login1;
    XServer server;
    QTemporaryDir work;
    QProcessEnvironment env;
    QProcess tray;
    TestProcess manager;
    TestProcess app;
};

} // namespace

TEST_F(SessionEndSystemTest, HangUpRightAfterASentenceExitsOnceTheRecordHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(startCaptions());
    playMeeting();
    playLastSentence();

    ::kill(static_cast<pid_t>(app.processId()), SIGHUP);
    ASSERT_TRUE(app.waitForFinished(120000)) << log().toStdString();
    EXPECT_THAT(app.end(), ExitedWith(0));
    EXPECT_TRUE(recordHolds(lastSentence())) << record().toStdString() << log().toStdString();
}

TEST_F(SessionEndSystemTest, LogindSleepAndShutdownWaitForTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(startCaptions());
    // While captions run: the idle block and the shutdown and sleep delay.
    ASSERT_TRUE(waitUntil([&] {
        return login1.count(sleepDelayLock, sleepDelayMode) == 1
            && login1.count(QStringLiteral("sleep:idle"), QStringLiteral("block")) == 1;
    })) << login1.requests.join(u',').toStdString() << log().toStdString();
    int lock = login1.latest(sleepDelayLock, sleepDelayMode);
    EXPECT_EQ(login1.requests.at(lock), QStringLiteral("shutdown:sleep|Vantorel|Saving the meeting record|delay"));
    playMeeting();

    // Sleep: captions pause, the record is on disk before the lock is let go.
    QElapsedTimer waited;
    waited.start();
    Q_EMIT login1.PrepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return login1.released(lock); }, 120s)) << log().toStdString();
    EXPECT_LT(waited.elapsed(), qint64(logindDelayUSec / 1000));
    EXPECT_TRUE(recordHolds(FliteSpeech::meetingSentences()[1])) << record().toStdString() << log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !capturing(); }, 30s));
    EXPECT_EQ(login1.count(sleepDelayLock, sleepDelayMode), 1); // not taken again before the wake

    // Wake: captions resume and the delay is taken again.
    Q_EMIT login1.PrepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return capturing() && login1.count(sleepDelayLock, sleepDelayMode) == 2; }, 60s))
        << log().toStdString();
    lock = login1.latest(sleepDelayLock, sleepDelayMode);
    playLastSentence();

    // Shutdown: captions stop, and the stop's final record is written before
    // the lock is let go: written after the announcement, the same at the end.
    waited.restart();
    const QDateTime announced = QDateTime::currentDateTimeUtc();
    Q_EMIT login1.PrepareForShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return login1.released(lock); }, 120s)) << log().toStdString();
    EXPECT_LT(waited.elapsed(), qint64(logindDelayUSec / 1000));
    const QString atRelease = record();
    EXPECT_GE(QFileInfo(recordPath()).lastModified().toUTC(), announced);
    EXPECT_FALSE(capturing());
    // The sentence after the wake is in it (its last words hang on how fast
    // the recogniser drains; under load it may cut them).
    EXPECT_TRUE(recordHolds(lastSentence(), 3, QStringLiteral("暂停了"))) << atRelease.toStdString() << log().toStdString();

    // The session's end then comes as a termination: nothing is left to wait for or write.
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(60000)) << log().toStdString();
    EXPECT_THAT(app.end(), ExitedWith(0));
    EXPECT_EQ(record(), atRelease);
}

TEST_F(SessionEndSystemTest, LogindShutdownWithASlowServiceFindsTheRecordWrittenAtItsDefaultDelay)
{
    // logind's default wait; the service starts every translation and ends
    // none, so the translations the stop sends once more never come back.
    login1.delayUSec = 5'000'000;
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                StubServer::Script().event(StubServer::chatChunk(QStringLiteral("译"))).endless());
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_LOGGING_RULES"),
                 QStringLiteral("vantorel.shell.info=true;vantorel.transcribe.info=true"));
    ASSERT_NO_FATAL_FAILURE(launch(extra));
    ASSERT_NO_FATAL_FAILURE(startCaptions());
    ASSERT_TRUE(waitUntil([&] { return login1.count(sleepDelayLock, sleepDelayMode) == 1; }))
        << login1.requests.join(u',').toStdString() << log().toStdString();
    const int lock = login1.latest(sleepDelayLock, sleepDelayMode);
    playMeeting();

    // The stop's final record is on disk when the lock is let go: written
    // after the announcement, and nothing is written after it.
    const QDateTime announced = QDateTime::currentDateTimeUtc();
    Q_EMIT login1.PrepareForShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return login1.released(lock); }, 60s)) << log().toStdString();
    const QString atRelease = record();
    EXPECT_GE(QFileInfo(recordPath()).lastModified().toUTC(), announced) << log().toStdString();
    EXPECT_TRUE(recordHolds(FliteSpeech::meetingSentences()[1])) << atRelease.toStdString() << log().toStdString();
    // It went without the translations the service held.
    EXPECT_TRUE(waitUntil([&] { return log().contains(QLatin1String("without a translation")); }))
        << log().toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(60000)) << log().toStdString();
    EXPECT_THAT(app.end(), ExitedWith(0));
    EXPECT_EQ(record(), atRelease);
}

TEST_F(SessionEndSystemTest, SessionManagerLogOutIsAnsweredOnceTheRecordHoldsTheLastSentence)
{
    manager.setProcessEnvironment(env);
    manager.start(sessionManager, {});
    ASSERT_TRUE(manager.waitForStarted());
    QString managerOutput;
    const auto managerSaid = [&](const QString& line) {
        managerOutput += QString::fromUtf8(manager.readAllStandardOutput());
        return managerOutput.contains(line);
    };
    ASSERT_TRUE(waitUntil([&] { return managerSaid(QStringLiteral("SESSION_MANAGER=")); }))
        << describe(manager.end());
    const QString address = managerOutput.section(QStringLiteral("SESSION_MANAGER="), 1).section(u'\n', 0, 0).trimmed();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("SESSION_MANAGER"), address);
    ASSERT_NO_FATAL_FAILURE(launch(extra));
    ASSERT_TRUE(waitUntil([&] { return managerSaid(QStringLiteral("registered")); }, 30s)) << log().toStdString();

    ASSERT_NO_FATAL_FAILURE(startCaptions());
    playMeeting();
    playLastSentence();

    manager.write("logout\n");
    ASSERT_TRUE(waitUntil([&] { return managerSaid(QStringLiteral("save-yourself-done")); }, 120s))
        << managerOutput.toStdString() << log().toStdString();
    // The record held the last sentence when the program agreed to end.
    EXPECT_TRUE(recordHolds(lastSentence())) << record().toStdString() << log().toStdString();
    EXPECT_TRUE(managerSaid(QStringLiteral("save-yourself-done 1")));
    // Told to die, the program ends normally.
    ASSERT_TRUE(app.waitForFinished(60000)) << log().toStdString();
    EXPECT_THAT(app.end(), ExitedWith(0));
}
