/*
 * Starts a detached copy of this program with a marker argument naming the current pid, and lets
 * the copy find that pid and wait for it to exit. Shared state lives in one mutex-guarded struct:
 * test replacements for starting and waiting, and the environment new instances get. Waiting uses
 * a pidfd and poll(). When no pidfd can be opened, it falls back to reading /proc/<pid>/stat every
 * 20 ms.
 */
#include "session/AppRelauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString kMarkerName = QStringLiteral("relaunched-from");
const QString kMarkerPrefix = QStringLiteral("--relaunched-from=");

struct Seams {
    QMutex lock;
    AppRelauncher::Starter starter;
    AppRelauncher::ExitWaiter waiter;
    std::optional<QProcessEnvironment> launchEnvironment;
};

Seams& seams()
{
    static Seams instance;
    return instance;
}

bool startDetached(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // Standard input comes from the null device, so the new instance reads nothing through this
    // process's input.
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

// Polls /proc where pidfds are unavailable (old kernels, filtered system calls).
bool pollForExit(qint64 pid, QDeadlineTimer deadline)
{
    while (!AppRelauncher::processHasExited(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

namespace AppRelauncher {

bool launchNewInstance()
{
    if (!QCoreApplication::instance())
        return false;
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return false;
    QStringList arguments;
    const QStringList current = QCoreApplication::arguments();
    // Index 0 is the program itself; earlier markers are dropped so the arguments carry exactly
    // one, the marker of this process.
    for (qsizetype i = 1; i < current.size(); ++i) {
        if (!current.at(i).startsWith(kMarkerPrefix))
            arguments.append(current.at(i));
    }
    arguments.append(markerArgument(QCoreApplication::applicationPid()));

    Starter starter;
    QProcessEnvironment environment;
    {
        Seams& s = seams();
        QMutexLocker locker(&s.lock);
        // Both values are copied under the lock so the start itself runs without holding it.
        starter = s.starter;
        environment = s.launchEnvironment.value_or(QProcessEnvironment::systemEnvironment());
    }
    return starter ? starter(program, arguments, environment) : startDetached(program, arguments, environment);
}

QCommandLineOption markerOption()
{
    QCommandLineOption option(kMarkerName, QStringLiteral("Started by the instance with this process id."),
                              QStringLiteral("pid"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

QString markerArgument(qint64 pid)
{
    return kMarkerPrefix + QString::number(pid);
}

bool isRelaunched(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(kMarkerPrefix))
            return true;
    }
    return false;
}

std::optional<qint64> previousInstance(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (!argument.startsWith(kMarkerPrefix))
            continue;
        bool ok = false;
        const qint64 pid = argument.mid(kMarkerPrefix.size()).toLongLong(&ok);
        // A malformed or non-positive value is skipped, though isRelaunched() still counts it.
        if (ok && pid > 0)
            return pid;
    }
    return std::nullopt;
}

bool waitForPreviousInstance(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    const std::optional<qint64> pid = previousInstance(arguments);
    if (!pid)
        return true;
    ExitWaiter waiter;
    {
        Seams& s = seams();
        QMutexLocker locker(&s.lock);
        waiter = s.waiter;
    }
    return waiter ? waiter(*pid, timeout) : waitForExit(*pid, timeout);
}

bool waitForExit(qint64 pid, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // Debian 12's <sys/pidfd.h> lacks C linkage, so the system call is made directly.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return errno == ESRCH || pollForExit(pid, deadline);
    // A pidfd becomes readable once the process has ended.
    pollfd entry{fd, POLLIN, 0};
    int ready = 0;
    // A signal that interrupts poll() restarts it with the time left. A result of 0 means the
    // timeout passed and a negative one means another error; both give false.
    do {
        // remainingTime() is -1 for a deadline that never expires, which poll() takes as waiting
        // without limit.
        ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR && !deadline.hasExpired());
    ::close(fd);
    return ready > 0;
}

bool processHasExited(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means the process no longer exists.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "<pid> (<name>) <state> ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    // Searching from the end skips parentheses inside the name. For "42 (a) b) S ..." the last ')'
    // is at index 8, and the state is two characters on, at index 10.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return true;
    const char state = line.at(nameEnd + 2);
    // Z is a zombie and X is dead; any other state counts as still running.
    return state == 'Z' || state == 'X';
}

void setLaunchEnvironment(const QProcessEnvironment& environment)
{
    Seams& s = seams();
    QMutexLocker locker(&s.lock);
    s.launchEnvironment = environment;
}

void setStarterForTesting(Starter starter)
{
    Seams& s = seams();
    QMutexLocker locker(&s.lock);
    s.starter = std::move(starter);
}

void setExitWaiterForTesting(ExitWaiter waiter)
{
    Seams& s = seams();
    QMutexLocker locker(&s.lock);
    s.waiter = std::move(waiter);
}

} // namespace AppRelauncher
