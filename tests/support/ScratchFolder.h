#pragma once
// A folder that cannot take a file, for tests of what a program does when a
// write fails. Each kind is made the strongest way this process can:
//
//   readOnly  - as root, a read-only bind mount of a fresh folder (root ignores
//               permissions); otherwise a folder of mode 0555
//   notFolder - the path is a regular file
//   full      - as root, a tmpfs of `fullBytes` bytes (whole pages), filled up
//               after `fillAfter` bytes of room; not possible otherwise
//
//   ScratchFolder folder(ScratchFolder::Kind::full);
//   if (!folder.ready()) GTEST_SKIP() << folder.why().toStdString();
//
// The destructor unmounts what it mounted and removes everything.
#include <QString>
#include <QTemporaryDir>

class ScratchFolder {
public:
    enum class Kind { readOnly, notFolder, full };

    // `room`: for `full`, how many bytes stay free (rounded to whole pages by tmpfs).
    explicit ScratchFolder(Kind kind, qint64 room = 0);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ready() const { return m_ready; }
    QString why() const { return m_why; }
    // The path to hand to the program under test.
    QString path() const { return m_path; }
    // Frees the room taken by the filler of a full folder.
    void makeRoom();

    static bool isRoot();

private:
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_base;
    QString m_path;
    QString m_mounted;
    QString m_filler;
    bool m_ready = false;
    QString m_why;
};
