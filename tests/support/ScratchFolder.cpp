/*
 * Makes a path that any write into must fail, under a QTemporaryDir that owns everything created
 * here. The constructor picks the way from the kind and from isRoot, runs mount through run when
 * root is needed, and leaves a reason in m_why when setup stops early; ready() turns true only
 * once a way is fully set up. The destructor unmounts what m_mounted names before m_base removes
 * the tree.
 */
#include "support/ScratchFolder.h"

#include "support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

bool ScratchFolder::isRoot()
{
    // Goes by the effective user id, which decides between mounts and permission bits below.
    return ::geteuid() == 0;
}

ScratchFolder::ScratchFolder(Kind kind, qint64 room)
{
    if (!m_base.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    m_path = m_base.filePath(QStringLiteral("records"));
    switch (kind) {
    // A regular file sits at the path, so creating anything beneath it fails.
    case Kind::notFolder: {
        QFile file(m_path);
        m_ready = file.open(QIODevice::WriteOnly) && file.write("not a folder\n") > 0;
        if (!m_ready)
            m_why = file.errorString();
        return;
    }
    case Kind::readOnly:
        if (!QDir().mkpath(m_path)) {
            m_why = QStringLiteral("cannot create ") + m_path;
            return;
        }
        if (!isRoot()) {
            m_ready = QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
            return;
        }
        // Bind-mounts the folder onto itself so the remount below can make just this path
        // read-only; m_mounted is set straight after, so the destructor unmounts even when the
        // remount fails.
        if (!run(QStringLiteral("mount"), {QStringLiteral("--bind"), m_path, m_path}))
            return;
        m_mounted = m_path;
        m_ready = run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), m_path});
        return;
    case Kind::full: {
        if (!isRoot()) {
            m_why = QStringLiteral("a full file system needs a tmpfs mount, which needs root");
            return;
        }
        if (!QDir().mkpath(m_path))
            return;
        const qint64 size = 64 * 1024;
        if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=%1,mode=0755").arg(size), QStringLiteral("tmpfs"), m_path}))
            return;
        m_mounted = m_path;
        // Fill all but `room` bytes.
        m_filler = QDir(m_path).filePath(QStringLiteral("filler"));
        QFile filler(m_filler);
        if (!filler.open(QIODevice::WriteOnly)) {
            m_why = filler.errorString();
            return;
        }
        const QByteArray block(4096, 'f');
        // Writes up to size minus room bytes, flushing each block so a full tmpfs ends the loop.
        // With room 10000: 13 blocks reach 53248, then a last write of 2288 stops at 55536,
        // leaving 10000 bytes free.
        for (qint64 written = 0; written + room < size;) {
            const qint64 n = filler.write(block.constData(), std::min<qint64>(block.size(), size - room - written));
            if (n <= 0 || !filler.flush())
                break;
            written += n;
        }
        filler.close();
        m_ready = true;
        return;
    }
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!m_mounted.isEmpty())
        run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mounted});
    if (QFileInfo(m_path).isDir())
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ScratchFolder::makeRoom()
{
    if (!m_filler.isEmpty())
        QFile::remove(m_filler);
}

bool ScratchFolder::run(const QString& program, const QStringList& arguments)
{
    // Waits up to 30 seconds; any exit but 0 stores the command line and how it ended in m_why.
    const ProgramRun run =
        runToEnd(program, arguments, QProcessEnvironment::systemEnvironment(), std::chrono::seconds(30));
    if (!run.end.exitedWith(0)) {
        m_why = program + QLatin1Char(' ') + arguments.join(u' ') + QStringLiteral(": ")
            + QString::fromStdString(describe(run.end));
        return false;
    }
    return true;
}
