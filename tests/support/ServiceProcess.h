#pragma once
// How the tests start the services they run privately (a bus, a keyring, a
// sound server, the calendar services): each is killed when its test ends,
// even when the test crashes.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

enum class ServiceGroup {
    test,   // stays in the test's process group
    itsOwn, // leads a group of its own (see the callers for why)
};

// Call before start().
inline void tieToTest(QProcess& process, ServiceGroup group = ServiceGroup::test)
{
    if (group == ServiceGroup::itsOwn)
        process.setChildProcessModifier([] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::setpgid(0, 0);
        });
    else
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}
