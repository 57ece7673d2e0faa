// One instance per user: arguments handed over between real processes (the
// vt-instance tool), a later start that waits for a first one still coming
// up, a stale socket or lock taken over, and connections of other users
// refused.
#include "platform/SingleInstance.h"

#include "support/ListenGate.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture with a per-test home whose runtime folder holds the instance socket and its lock, and a
// listen gate inside that home that can stop a started vt-instance before it listens.
class SingleInstanceTest : public ::testing::Test {
protected:
    QString runtimeDir() const { return home.runtimeDir(); }

    // XDG_RUNTIME_DIR points at the same folder that runtimeDir() gives the in-process
    // SingleInstance, so the tools and the tests meet at one socket path.
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = toolEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        return e;
    }

    // A vt-instance process, started with `arguments` (in `environment`).
    std::unique_ptr<TestProcess> startTool(const QStringList& arguments,
                                           std::optional<QProcessEnvironment> environment = {})
    {
        auto process = std::make_unique<TestProcess>();
        // Without an explicit environment the tool gets env(); startLaterBehindHeldFirst passes
        // the gate's holding variant instead.
        process->setProcessEnvironment(environment.value_or(env()));
        process->start(toolPath("vt-instance"), arguments);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value. The process is returned even when it failed to start.
        EXPECT_TRUE(process->waitForStarted()) << qPrintable(process->errorString());
        return process;
    }

    // Runs vt-instance to its end (the event loop keeps turning, so an
    // instance in this process can answer it); how it ended.
    ProgramEnd runTool(const QStringList& arguments)
    {
        auto process = startTool(arguments);
        waitUntil([&] { return process->state() == QProcess::NotRunning; });
        return process->end();
    }

    static bool readsLine(QProcess& process, const QByteArray& line)
    {
        // Each poll waits up to 10 ms for output, then reads one line. A line that does not match
        // is consumed and dropped, so a later readsLine only sees output after it. For example,
        // "primary" is used up before the argument lists are looked for.
        return waitUntil([&] {
            process.waitForReadyRead(10);
            return process.canReadLine() && process.readLine().trimmed() == line;
        });
    }

    // Whether the process has said `text` on its standard error (by the timeout).
    static bool saysOnStderr(TestProcess& process, const QByteArray& text)
    {
        // Matches `text` anywhere in what errors() returns, not as a whole line.
        return waitUntil([&] { return process.errors().contains(text); });
    }

    // A first vt-instance held at the gate before it listens (once it holds
    // the instance lock), and a later one with --toggle that waits for it.
    std::pair<std::unique_ptr<TestProcess>, std::unique_ptr<TestProcess>> startLaterBehindHeldFirst()
    {
        // The gate must exist before the first tool starts, or holding() would have nothing to
        // stop it at.
        EXPECT_TRUE(gate.made());
        auto first = startTool({}, gate.holding(env()));
        // Waiting for the lock file orders the two starts: the later tool begins only after the
        // first has reached the lock and is parked at the gate.
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(runtimeDir() + QStringLiteral("/vantorel.socket.lock")); }));
        auto later = startTool({QStringLiteral("--toggle")});
        // This message shows that the later tool found the lock taken and no listener yet, and
        // that it is still waiting rather than finished.
        EXPECT_TRUE(saysOnStderr(*later, "waiting for it to listen"));
        return {std::move(first), std::move(later)};
    }

    // Declared before `gate`, so it is constructed first. Members are built in declaration order,
    // and the gate's path is read from home.home().
    TempHome home;
    ListenGate gate{home.home() + QStringLiteral("/listen-gate")};
};

// "primary" is printed once the first tool owns the instance. Each later run exits 0, and the
// first prints the arguments it received as a JSON array in their original order.
TEST_F(SingleInstanceTest, SecondProcessHandsItsArgumentsToTheFirstAndExits)
{
    auto first = startTool({});
    ASSERT_TRUE(readsLine(*first, "primary"));

    const QString url = QStringLiteral("vantorel://signed-in?state=s1&code=c1");
    EXPECT_THAT(runTool({url, QStringLiteral("--toggle")}), ExitedWith(0));
    EXPECT_TRUE(readsLine(*first, R"(["vantorel://signed-in?state=s1&code=c1","--toggle"])"));
    EXPECT_THAT(runTool({}), ExitedWith(0)) << "a start without arguments hands over an empty list";
    EXPECT_TRUE(readsLine(*first, "[]"));
    // The primary runs until it is stopped, so it is killed and reaped here.
    first->kill();
    first->waitForFinished();
}

TEST_F(SingleInstanceTest, ALaterStartWaitsForAFirstStillComingUpAndHandsOverOnceItListens)
{
    auto [first, later] = startLaterBehindHeldFirst();
    // The helper can only EXPECT; this stops the test if any of its checks failed.
    ASSERT_FALSE(HasFailure());
    // While the gate holds the first tool, the later one is still alive and waiting, not gone.
    EXPECT_EQ(later->state(), QProcess::Running);

    // Once released, the first tool listens. It announces "primary" and then receives the --toggle
    // of the tool that was waiting.
    ASSERT_TRUE(gate.release());
    EXPECT_TRUE(readsLine(*first, "primary"));
    EXPECT_TRUE(readsLine(*first, R"(["--toggle"])"));
    ASSERT_TRUE(waitUntil([&] { return later->state() == QProcess::NotRunning; }));
    EXPECT_THAT(later->end(), ExitedWith(0));
    first->kill();
    first->waitForFinished();
}

TEST_F(SingleInstanceTest, AFirstStartThatDiesBeforeListeningLeavesTheInstanceToTheLaterOne)
{
    auto [first, later] = startLaterBehindHeldFirst();
    ASSERT_FALSE(HasFailure());
    ::kill(pid_t(first->processId()), SIGKILL);
    first->waitForFinished();

    // The waiting tool becomes primary itself, and a further start hands its argument to it.
    EXPECT_TRUE(readsLine(*later, "primary"));
    EXPECT_THAT(runTool({QStringLiteral("vantorel://signed-in?state=y")}), ExitedWith(0));
    EXPECT_TRUE(readsLine(*later, R"(["vantorel://signed-in?state=y"])"));
    later->kill();
    later->waitForFinished();
}

// A SIGKILLed primary leaves its socket file behind. An in-process claim on the same name and
// folder must still become primary.
TEST_F(SingleInstanceTest, SocketOfACrashedInstanceIsTakenOver)
{
    auto crashed = startTool({});
    ASSERT_TRUE(readsLine(*crashed, "primary"));
    ::kill(pid_t(crashed->processId()), SIGKILL);
    crashed->waitForFinished();

    SingleInstance instance(QStringLiteral("vantorel"), runtimeDir());
    ASSERT_TRUE(QFile::exists(instance.socketPath())) << "the dead instance left its socket";
    ASSERT_EQ(instance.claim({}), SingleInstance::Outcome::primary) << qPrintable(instance.errorString());

    // The spy is attached after the claim. The forwarded list arrives as the signal's first
    // argument.
    QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
    EXPECT_THAT(runTool({QStringLiteral("vantorel://signed-in?state=x")}), ExitedWith(0));
    // Polling keeps the event loop turning, so the in-process instance can accept the tool's
    // connection.
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("vantorel://signed-in?state=x")});
}

TEST_F(SingleInstanceTest, OnlyItsOwnUserCanReachTheInstance)
{
    SingleInstance instance(QStringLiteral("vantorel"), runtimeDir());
    ASSERT_EQ(instance.claim({}), SingleInstance::Outcome::primary) << qPrintable(instance.errorString());

    struct stat dir {};
    ASSERT_EQ(stat(QFile::encodeName(runtimeDir()).constData(), &dir), 0);
    // No group or other permission bits are allowed: a folder at 0700 passes, one at 0755 fails.
    EXPECT_EQ(dir.st_mode & 077, 0u);
    struct stat socket {};
    ASSERT_EQ(stat(QFile::encodeName(instance.socketPath()).constData(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_uid, geteuid());
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    // The peer-credential check: connections of any user but the accepted one
    // are dropped before a byte is read.
    QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
    // Pretending that the accepted uid is someone else makes this process's own tool look foreign.
    // The tool exits 1 and no signal fires.
    instance.setAcceptedUidForTesting(geteuid() + 1);
    EXPECT_THAT(runTool({QStringLiteral("vantorel://signed-in?state=x")}), ExitedWith(1));
    EXPECT_EQ(received.count(), 0);
    instance.setAcceptedUidForTesting(geteuid());
    EXPECT_THAT(runTool({QStringLiteral("--toggle")}), ExitedWith(0));
    EXPECT_TRUE(waitUntil([&] { return received.count() == 1; }));

    // Another user is stopped by the permissions already.
    if (geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root (to switch user)";
    const QByteArray path = QFile::encodeName(instance.socketPath());
    // The child leaves only through _exit, so no gtest or Qt teardown runs in the forked copy.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed before the user, because once the uid is dropped the process may no
        // longer change its group. Exit code 2 marks a failed switch.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-filled and the copy leaves the last byte free, so sun_path stays
        // terminated even if the path is long.
        std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
        const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Exit codes: 0 means connected, 3 means refused with EACCES by the socket's permissions,
        // 4 means any other error.
        _exit(rc == 0 ? 0 : (errno == EACCES ? 3 : 4));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the connect of user nobody must fail with EACCES";
}

TEST_F(SingleInstanceTest, RuntimeFolderOpenToOthersIsRefused)
{
    // Opening the runtime folder to others must make the claim fail before any socket is created.
    ASSERT_EQ(chmod(QFile::encodeName(runtimeDir()).constData(), 0755), 0);
    SingleInstance instance(QStringLiteral("vantorel"), runtimeDir());
    EXPECT_EQ(instance.claim({}), SingleInstance::Outcome::failed);
    EXPECT_FALSE(QFile::exists(instance.socketPath()));
}

} // namespace
