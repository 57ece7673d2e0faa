#pragma once
// A gate that holds a start of the program (or of vt-instance) that has become
// the instance just before it listens for later starts: a FIFO named by
// VANTOREL_TEST_LISTEN_GATE in that start's environment, which the start reads
// a byte from before it listens.
#include "support/WaitUntil.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class ListenGate {
public:
    explicit ListenGate(QString path)
        : m_path(std::move(path))
        , m_made(mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0)
    {
    }
    ~ListenGate() { QFile::remove(m_path); }
    ListenGate(const ListenGate&) = delete;
    ListenGate& operator=(const ListenGate&) = delete;

    bool made() const { return m_made; }
    // `env` with the gate set: a start in it waits at the gate.
    QProcessEnvironment holding(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("VANTOREL_TEST_LISTEN_GATE"), m_path);
        return env;
    }
    // Lets the start waiting at the gate go on and listen; false when no start
    // reached the gate in time.
    bool release() const
    {
        int fd = -1;
        // A writer opens without blocking only once a reader has the FIFO open.
        if (!waitUntil([&] { return (fd = ::open(QFile::encodeName(m_path).constData(),
                                                 O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
            return false;
        const bool written = ::write(fd, "g", 1) == 1;
        ::close(fd);
        return written;
    }

private:
    QString m_path;
    bool m_made;
};
