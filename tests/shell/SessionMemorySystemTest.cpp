// Memory of the vantorel program over many caption sessions: the program under
// Xvfb with a window manager, a compositor and a tray host, a private sound
// server with flite speech, the stub service and a signed-in keyring. Ten
// sessions in a row, each started and stopped with `vantorel --toggle`, each
// hearing a few sentences that the stub service translates: once the tenth
// has ended, the idle program is resident in no more than 20 MB more than once
// the first had ended.
#include "support/SignedInUser.h"
#include "support/FliteSpeech.h"
#include "support/GlibcMalloc.h"
#include "support/PulseServer.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace std::chrono_literals;

namespace {
constexpr int kSessions = 10;
constexpr qint64 kAllowedGrowthKiB = 20 * 1024;

class SessionMemorySystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(secrets.start()) << secrets.error().toStdString();
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                    StubServer::chatAnswer({QStringLiteral("各位早上好，"), QStringLiteral("感谢参加会议。")}));
        SignedInUser::writeSettings(home, QStringLiteral("tok-session-memory"));
        ASSERT_TRUE(server.start("1280x720x24"));
        ASSERT_TRUE(server.startWindowManager());
        ASSERT_TRUE(server.startCompositor());
        env = SignedInUser::environment(pulse.environment(), server.display(), home, stub.baseUrl(),
                                        QStringLiteral("vantorel.transcribe.info=true"));
        // No system bus: nothing of the machine's logind is reached.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.runtimeDir() + QStringLiteral("/no-system-bus"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(tray.waitForStarted());

        const QStringList s = FliteSpeech::meetingSentences();
        const auto speech = FliteSpeech::speak({s[0], s[1]}, work.path(), 0.5);
        ASSERT_TRUE(speech && speech->write(work.filePath(QStringLiteral("speech.wav"))));
    }
    void TearDown() override
    {
        for (QProcess* process : std::initializer_list<QProcess*>{&app, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    void launch()
    {
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(applicationPath(), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); }, 60s))
            << "no instance socket";
    }
    void toggle()
    {
        ASSERT_THAT(runToEnd(applicationPath(), {QStringLiteral("--toggle")}, env, 30s).end, ExitedWith(0));
    }
    // One session: started, two sentences heard, stopped, and over (a new one may start).
    void runSession(int number)
    {
        ASSERT_NO_FATAL_FAILURE(toggle());
        ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("transcriber started")) == number && capturing(); }, 120s))
            << log().toStdString();
        auto player = pulse.play(work.filePath(QStringLiteral("speech.wav")), QString(), 100);
        ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
        ASSERT_NO_FATAL_FAILURE(toggle());
        ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("session ended")) == number; }, 120s))
            << log().toStdString();
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    // "session ended" is logged once the record is saved; the capture and the
    // recogniser are let go around then, each on a worker thread of its own.
    // Memory is read once they are gone: no stream at the sound server, and no
    // thread but the main one under the program's own name (the workers are
    // plain threads, which take that name; Qt, GLib and libpulse name theirs).
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return !capturing() && workerThreads().isEmpty(); }, 60s))
            << "still capturing: " << capturing() << ", worker threads: "
            << workerThreads().join(u' ').toStdString() << "\n" << log().toStdString();
    }
    // The threads (ids) that carry the program's own name, the main one aside.
    QStringList workerThreads() const
    {
        const QString proc = QStringLiteral("/proc/%1").arg(app.processId());
        const auto nameOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        const QByteArray program = nameOf(proc + QStringLiteral("/comm"));
        QStringList workers;
        const QString mainThread = QString::number(app.processId());
        for (const QString& tid : QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (tid != mainThread && nameOf(proc + QStringLiteral("/task/") + tid + QStringLiteral("/comm")) == program)
                workers << tid;
        }
        return workers;
    }

    // The program's resident memory (KiB), from /proc.
    qint64 residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }

    QString log()
    {
        output += QString::fromUtf8(app.readAll());
        return output;
    }
    int said(const QString& text) { return int(log().count(text)); }
    bool capturing() const { return !pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); }

    TempHome home;
    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
    PulseServer pulse;
    StubServer stub;
    XServer server;
    QTemporaryDir work;
    QProcessEnvironment env;
    QProcess tray;
    QProcess app;
    QString output;
};

} // namespace

TEST_F(SessionMemorySystemTest, TenSessionsInARowLeaveTheIdleProgramWithin20MBOfAfterTheFirst)
{
    if (!glibcMallocInUse())
        GTEST_SKIP() << sanitizerAllocatorReason;
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(settle());
    const qint64 fresh = residentKiB();
    QList<qint64> afterSession;
    for (int i = 1; i <= kSessions; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(runSession(i));
        afterSession << residentKiB();
        std::fprintf(stderr, "resident after session %d: %lld KiB\n", i, (long long)afterSession.last());
    }
    std::fprintf(stderr, "resident fresh: %lld KiB\n", (long long)fresh);
    EXPECT_GT(stub.requests(QStringLiteral("/translate")).size(), 0u) << log().toStdString();
    EXPECT_LE(afterSession.last() - afterSession.first(), kAllowedGrowthKiB)
        << "after the first session " << afterSession.first() << " KiB, after the last " << afterSession.last()
        << " KiB";
}
