/*
 * Wraps the session's pendingWorkFinished so that it never throws: any exception is logged and the
 * task completes normally.
 */
#include "shell/QuitSession.h"

#include "shell/ShellLog.h"

#include <exception>

QCoro::Task<> pendingWorkSettled(QuitSession& session)
{
    try {
        co_await session.pendingWorkFinished();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "end-of-session work failed:" << error.what();
    } catch (...) {
        qCWarning(lcShell) << "end-of-session work failed";
    }
}
