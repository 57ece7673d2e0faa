#pragma once
// Starts a new instance of this program (after a UI-language change) and lets
// that new instance wait for the old one to be gone before it carries on.
//
// The new instance gets the same arguments plus a marker, "--relaunched-from=<pid>",
// naming the process that started it. A process started with the marker is never
// relaunched again at start, so one language choice causes at most one relaunch
// even when the settings could not be written.
#include <QCommandLineOption>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace AppRelauncher {

// Starts QCoreApplication::applicationFilePath() detached, with the application's
// arguments (any earlier marker dropped) plus the marker of this process, in the
// launch environment. True when the new process was started. Needs the
// application object (false without one). Main thread.
bool launchNewInstance();

// The option a command-line parser of the application must accept for the marker.
QCommandLineOption markerOption();
// "--relaunched-from=<pid>".
QString markerArgument(qint64 pid);
// Whether `arguments` carry a marker (well-formed or not).
bool isRelaunched(const QStringList& arguments);
// The process id a well-formed marker in `arguments` names, if any.
std::optional<qint64> previousInstance(const QStringList& arguments);

// When `arguments` name a previous instance, waits until it has exited or the
// timeout has passed, and says whether it is gone. True at once without a marker.
bool waitForPreviousInstance(const QStringList& arguments,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits until the process `pid` has ended or the timeout has passed; true when it ended.
bool waitForExit(qint64 pid, std::chrono::milliseconds timeout);
// Whether the process `pid` has ended (gone, or a zombie nobody reaped yet).
bool processHasExited(qint64 pid);

// The environment new instances start with; the current one unless set. Whoever
// changes this process's environment for itself alone (the process language)
// first sets the environment the user started it with.
void setLaunchEnvironment(const QProcessEnvironment& environment);

// Test seams: how a process is started detached and how a process's exit is
// awaited. An empty function restores the real one.
using Starter = std::function<bool(const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment)>;
using ExitWaiter = std::function<bool(qint64 pid, std::chrono::milliseconds timeout)>;
void setStarterForTesting(Starter starter);
void setExitWaiterForTesting(ExitWaiter waiter);

} // namespace AppRelauncher
