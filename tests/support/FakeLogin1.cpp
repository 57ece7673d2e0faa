/*
 * Fakes logind's Inhibit and lets tests judge locks by their pipes: each call appends a request
 * line and the read end of a new pipe at the same index. A lock counts as released when its read
 * end sees end of file. latest() and count() match requests on their first and last fields.
 */
#include "support/FakeLogin1.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

FakeLogin1::~FakeLogin1()
{
    // The read ends kept by Inhibit belong to this object.
    for (int fd : readEnds)
        ::close(fd);
}

bool FakeLogin1::serve(QDBusConnection bus)
{
    return bus.registerService(QStringLiteral("org.freedesktop.login1"))
        && bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                  | QDBusConnection::ExportAllProperties);
}

bool FakeLogin1::released(int index) const
{
    if (index < 0 || index >= readEnds.size())
        return false;
    pollfd p{readEnds.at(index), POLLIN, 0};
    // Zero timeout: this only checks and never waits; no readiness means some holder still has a
    // write end open.
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c;
    // read() returning 0 is end of file, meaning every write end is closed; a byte or an error
    // counts as not released.
    return ::read(readEnds.at(index), &c, 1) == 0;
}

int FakeLogin1::latest(const QString& what, const QString& mode) const
{
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        // First field is what and last is mode, so who and why never affect the match.
        const QStringList parts = requests.at(i).split(u'|');
        if (parts.first() == what && parts.last() == mode)
            return int(i);
    }
    return -1;
}

int FakeLogin1::count(const QString& what, const QString& mode) const
{
    int n = 0;
    for (const QString& request : requests) {
        const QStringList parts = request.split(u'|');
        n += parts.first() == what && parts.last() == mode ? 1 : 0;
    }
    return n;
}

QDBusUnixFileDescriptor FakeLogin1::Inhibit(const QString& what, const QString& who, const QString& why,
                                            const QString& mode)
{
    requests.append(QStringList{what, who, why, mode}.join(u'|'));
    int fds[2];
    // On failure -1 keeps readEnds aligned with requests, and an empty descriptor is returned.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        readEnds.append(-1);
        return {};
    }
    readEnds.append(fds[0]);
    // Closing our write end at once leaves the caller's duplicate as the only one, so released()
    // turns true once the caller closes it.
    QDBusUnixFileDescriptor lock(fds[1]); // a duplicate travels to the caller
    ::close(fds[1]);
    return lock;
}
