#pragma once
// Writes a whole buffer to a file descriptor, going on after short writes and
// interrupted calls. False on any other failure, with errno set by write(2).
#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace PosixWrite {

inline bool all(int fd, const char* data, long long size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace PosixWrite
