/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main loop. The handler only writes the
 * signal number as one byte into a non-blocking pipe; a socket notifier watches the read end, and
 * drain emits received for each byte. The pipe is file-global, so a second instance finds it open
 * and installs nothing.
 */
#include "shell/TerminationSignals.h"

#include "shell/ShellLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// A hang-up the process was started to ignore (nohup) stays ignored.
bool inheritedIgnored(int signal)
{
    struct sigaction current {};
    return signal == SIGHUP && ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void onSignal(int signal)
{
    // write may change errno, so it is restored and the interrupted code sees its own value.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The write end is non-blocking, so a full pipe drops the byte instead of blocking inside the
    // handler.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // A read end of 0 or more means another instance already holds the pipe.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcShell) << "termination signals not handled: no pipe";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals go on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : handled) {
        if (inheritedIgnored(signal))
            continue;
        ::sigaction(signal, &action, nullptr);
        m_installed.push_back(signal);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (int signal : m_installed)
        ::signal(signal, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    // Reset so that a later instance can create the pipe again.
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::drain()
{
    unsigned char byte = 0;
    // Reads until the non-blocking pipe is empty, so several signals that arrived together are
    // each emitted.
    while (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT received(byte);
}
