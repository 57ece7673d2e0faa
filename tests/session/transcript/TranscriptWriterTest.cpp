// What a killed write leaves behind: the temporary files of our dead record
// writes are removed from the records folder when empty or when their record
// exists, and given back as a recovered record when it does not, judged on the
// file as it is under the sweep's lock; a write still under way (its lock
// held), others' files, links and folders are left alone; a sweep that lands
// in the middle of a write costs it nothing; a recovery stays in the folder
// the sweep opened; and a session's first save sweeps the folder.
#include "session/transcript/TranscriptWriter.h"

#include "platform/AtomicFile.h"
#include "session/transcript/TranscriptNaming.h"

#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Read in a failure's message.
void PrintTo(const TranscriptWriter::SweepResult& result, std::ostream* out)
{
    *out << "{removed " << result.removed << ", recovered " << result.recovered << "}";
}

namespace {

const QString stamp = QStringLiteral("Vantorel 2026-03-05 14.02.33 \u00B7 ");

// Creates `path` with mode 0600 (as our writer does) holding `text`; the open
// descriptor, for a test that holds the writer's lock.
int plant(const QString& path, const QByteArray& text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << qPrintable(path);
    EXPECT_EQ(::fchmod(fd, 0600), 0);
    EXPECT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
    return fd;
}

void plantClosed(const QString& path, const QByteArray& text)
{
    ::close(plant(path, text));
}

// Adds `text` to the end of `path` and flushes it, as a writer does.
void append(const QString& path, const QByteArray& text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << qPrintable(path);
    EXPECT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
}

// The permission bits of `path` itself (a symbolic link's own), or -1 when
// nothing has that name.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return S_ISLNK(st.st_mode) ? 01000 : int(st.st_mode & 0777);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TranscriptWriterTest, TheSweepTakesOnlyTheLeftoversOfOurDeadWrites)
{
    // writtenBeforeLock: empty when the sweep looks at it, then its writer
    // writes the whole record and dies before the sweep takes the lock.
    enum class Kind { file, empty, writtenBeforeLock, hardLinkOut, symlinkOut, folder };
    constexpr int link = 01000; // modeOf() of a symbolic link
    const struct Case {
        const char* what;
        QString name;
        Kind kind;
        bool locked;       // a live writer holds its lock
        bool recordExists; // the temporary name less its suffix
        // What the folder holds afterwards under the temporary name and under
        // the first recovered name (-1: nothing), and the mode of the private
        // file outside the folder that a link reaches.
        int leftMode, recoveredMode, outsideMode;
    } cases[] = {
        {"ours, its writer died, the record exists", stamp + "en\u2192zh.md.tmp-a1B2c3", Kind::file, false, true, -1,
         -1, -1},
        {"ours, its writer died, the only copy", stamp + "en\u2192ja \u00B7 Sync.md.tmp-a1B2c3", Kind::file, false,
         false, -1, 0644, -1},
        {"ours, a numbered copy's, the only copy", stamp + "en\u2192ko (2).md.tmp-000000", Kind::file, false, false,
         -1, 0644, -1},
        {"ours, its writer still holds the lock", stamp + "en\u2192fr.md.tmp-Zz9Yy8", Kind::file, true, false, 0600,
         -1, -1},
        {"ours, just created by a live writer", stamp + "en\u2192fr.md.tmp-Zz9Yy9", Kind::empty, true, false, 0600, -1,
         -1},
        {"ours, killed before its first byte", stamp + "en\u2192de.md.tmp-q1w2e3", Kind::empty, false, false, -1, -1,
         -1},
        {"ours, seen empty, written whole and killed before the sweep's lock", stamp + "en\u2192it.md.tmp-w2i3t4",
         Kind::writtenBeforeLock, false, false, -1, 0644, -1},
        {"another program's, its file exists", "draft.md.tmp-EEEEEE", Kind::file, false, true, 0600, -1, -1},
        {"another program's, alone", "notes.md.tmp-DDDDDD", Kind::file, false, false, 0600, -1, -1},
        {"our name, a hard link to a private file outside", stamp + "en\u2192es.md.tmp-h4rdLk", Kind::hardLinkOut,
         false, false, 0600, -1, 0600},
        {"our name, a symbolic link to a private file outside", stamp + "en\u2192pt.md.tmp-5ymL1k", Kind::symlinkOut,
         false, false, link, -1, 0600},
        {"our name, a folder", stamp + "en\u2192he.md.tmp-f0ld3r", Kind::folder, false, false, 0700, -1, -1},
        {"our name, a suffix of seven", stamp + "en\u2192zh.md.tmp-a1B2c3x", Kind::file, false, false, 0600, -1, -1},
        {"our name, a suffix of five", stamp + "en\u2192zh.md.tmp-a1B2c", Kind::file, false, false, 0600, -1, -1},
        {"no record name before the suffix", ".md.tmp-a1B2c3", Kind::file, false, false, 0600, -1, -1},
    };
    QTemporaryDir root;
    const QDir records(root.filePath("records"));
    const QDir outside(root.filePath("outside"));
    ASSERT_TRUE(QDir().mkpath(records.path()) && QDir().mkpath(outside.path()));
    std::vector<int> locks;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString path = records.filePath(c.name);
        const QString secret = outside.filePath(QStringLiteral("secret-%1").arg(i));
        switch (c.kind) {
        case Kind::file:
        case Kind::empty:
        case Kind::writtenBeforeLock: {
            const int fd = plant(path, c.kind == Kind::file ? QByteArray("# partial ") + c.what : QByteArray());
            if (c.locked) {
                ASSERT_EQ(::flock(fd, LOCK_EX), 0);
                locks.push_back(fd); // on its own descriptor: the sweep's lock is refused
            } else {
                ::close(fd);
            }
            break;
        }
        case Kind::hardLinkOut:
            plantClosed(secret, "private");
            ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(path).constData()), 0);
            break;
        case Kind::symlinkOut:
            plantClosed(secret, "private");
            ASSERT_TRUE(QFile::link(secret, path));
            break;
        case Kind::folder:
            ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            break;
        }
        if (c.recordExists)
            plantClosed(records.filePath(c.name.left(c.name.lastIndexOf(QStringLiteral(".tmp-")))), "the record");
    }
    const QStringList before = records.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    const auto writer = [&](const QString& name) {
        for (const Case& c : cases)
            if (c.kind == Kind::writtenBeforeLock && c.name == name)
                append(records.filePath(name), QByteArray("# partial ") + c.what);
    };
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(records.path(), writer), (TranscriptWriter::SweepResult{2, 3}));

    QStringList expected = before;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString record = c.name.left(c.name.lastIndexOf(QStringLiteral(".tmp-")));
        const QString recovered = TranscriptNaming::recoveredName(record);
        EXPECT_EQ(modeOf(records.filePath(c.name)), c.leftMode);
        EXPECT_EQ(modeOf(records.filePath(recovered)), c.recoveredMode);
        if (c.recoveredMode >= 0)
            EXPECT_EQ(contentOf(records.filePath(recovered)), QByteArray("# partial ") + c.what);
        if (c.recordExists)
            EXPECT_EQ(contentOf(records.filePath(record)), "the record");
        const QString secret = outside.filePath(QStringLiteral("secret-%1").arg(i));
        EXPECT_EQ(modeOf(secret), c.outsideMode);
        if (c.outsideMode >= 0)
            EXPECT_EQ(contentOf(secret), "private");
        if (c.leftMode < 0)
            expected.removeOne(c.name);
        if (c.recoveredMode >= 0)
            expected.append(recovered);
    }
    expected.sort();
    EXPECT_EQ(records.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              expected)
        << "nothing else is made or removed";
    EXPECT_EQ(outside.entryList(QDir::Files).size(), 2);

    // Once its writer is gone, the locked one is a dead write's too.
    for (const int fd : locks)
        ::close(fd);
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(records.path()), (TranscriptWriter::SweepResult{1, 1}));
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(root.filePath("missing")), TranscriptWriter::SweepResult{});
}

TEST(TranscriptWriterTest, AMeetingLeftByAKilledFirstSaveComesBackAtTheVeryNextStart)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(stamp + QStringLiteral("en\u2192zh \u00B7 Sync.md"));
    const QByteArray meeting = "# 会议字幕记录\n\n`00:00:01` hello\n";
    // A sweep while a write is under way leaves its temporary file alone.
    const QString earlier = dir.filePath(stamp + QStringLiteral("en\u2192ja.md"));
    bool sweptDuringWrite = false;
    ASSERT_TRUE(AtomicFile::write(earlier, "# earlier\n", AtomicFile::documentMode, AtomicFile::Existing::Replace, [&] {
        sweptDuringWrite = true;
        return TranscriptWriter::sweepTemporaries(dir.path()) == TranscriptWriter::SweepResult{};
    }));
    EXPECT_TRUE(sweptDuringWrite);
    EXPECT_EQ(contentOf(earlier), "# earlier\n");
    ASSERT_TRUE(QFile::remove(earlier));
    // Killed after the text is on disk under its temporary name, before it takes the record's.
    ASSERT_FALSE(AtomicFile::write(record, meeting, AtomicFile::documentMode, AtomicFile::Existing::Replace,
                                   [] { return false; }));
    ASSERT_FALSE(QFile::exists(record));
    // Someone else's file of the recovered name is never replaced.
    const QString recovered = dir.filePath(TranscriptNaming::recoveredName(QFileInfo(record).fileName()));
    plantClosed(recovered, "# partial");

    // The start right after: nothing waits for the leftover to age.
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(dir.path()), (TranscriptWriter::SweepResult{0, 1}));
    const QString second = dir.filePath(TranscriptNaming::recoveredName(QFileInfo(record).fileName(), 2));
    EXPECT_TRUE(second.endsWith(QStringLiteral("Sync (recovered 2).md")));
    EXPECT_EQ(contentOf(second), meeting);
    EXPECT_EQ(modeOf(second), 0644);
    EXPECT_EQ(contentOf(recovered), QByteArray("# partial"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(TranscriptWriterTest, ASweepBetweenAWritesCreationAndItsLockCostsTheWriteNothing)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(stamp + QStringLiteral("en\u2192zh.md"));
    // Another process's sweep sees the new, still empty and unlocked file as
    // a dead write's and removes it.
    std::vector<TranscriptWriter::SweepResult> sweeps;
    AtomicFile::setBeforeLockHookForTesting([&] {
        if (sweeps.empty())
            sweeps.push_back(TranscriptWriter::sweepTemporaries(dir.path()));
    });
    const auto unhook = qScopeGuard([] { AtomicFile::setBeforeLockHookForTesting({}); });

    EXPECT_EQ(TranscriptWriter::writeNow(QStringLiteral("# text\n"), record), std::nullopt);
    EXPECT_EQ(sweeps, std::vector<TranscriptWriter::SweepResult>{(TranscriptWriter::SweepResult{1, 0})});
    EXPECT_EQ(contentOf(record), "# text\n");
    EXPECT_EQ(modeOf(record), 0644);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(record).fileName()});
}

TEST(TranscriptWriterTest, ARecoveryStaysInTheFolderTheSweepOpened)
{
    QTemporaryDir root;
    const QString records = root.filePath("records");
    const QString moved = root.filePath("moved");
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(records) && QDir().mkpath(elsewhere));
    const QString name = stamp + QStringLiteral("en\u2192zh \u00B7 Sync.md.tmp-a1B2c3");
    plantClosed(QDir(records).filePath(name), "# partial");
    plantClosed(QDir(elsewhere).filePath(name), "private"); // someone else's, of the same name
    // While the sweep is at work, the records folder's path comes to name another folder.
    const auto swap = [&](const QString&) {
        ASSERT_EQ(::rename(QFile::encodeName(records).constData(), QFile::encodeName(moved).constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(records).constData()), 0);
    };

    EXPECT_EQ(TranscriptWriter::sweepTemporaries(records, swap), (TranscriptWriter::SweepResult{0, 1}));
    const QString recovered = TranscriptNaming::recoveredName(name.chopped(AtomicFile::temporarySuffixBytes));
    EXPECT_EQ(contentOf(QDir(moved).filePath(recovered)), "# partial");
    EXPECT_EQ(modeOf(QDir(moved).filePath(recovered)), 0644);
    EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden), QStringList{recovered});
    EXPECT_EQ(contentOf(QDir(elsewhere).filePath(name)), "private");
    EXPECT_EQ(modeOf(QDir(elsewhere).filePath(name)), 0600);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

TEST(TranscriptWriterTest, SweepsRacingOverOneFolderRecoverEachMeetingOnce)
{
    QTemporaryDir dir;
    constexpr int leftovers = 40;
    for (int i = 0; i < leftovers; ++i)
        plantClosed(dir.filePath(stamp + QStringLiteral("en\u2192zh \u00B7 %1.md.tmp-a1B2c3").arg(i)), "# partial");
    auto sweep = [&] { return TranscriptWriter::sweepTemporaries(dir.path()); };
    auto first = std::async(std::launch::async, sweep);
    auto second = std::async(std::launch::async, sweep);
    const TranscriptWriter::SweepResult a = first.get();
    const TranscriptWriter::SweepResult b = second.get();
    EXPECT_EQ(a.removed + b.removed, 0);
    EXPECT_EQ(a.recovered + b.recovered, leftovers);
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(names.size(), leftovers);
    for (const QString& name : names)
        EXPECT_TRUE(name.endsWith(QStringLiteral(" (recovered).md"))) << qPrintable(name);
}

TEST(TranscriptWriterTest, AWriteThatSweepsFirstLeavesOnlyTheRecord)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(stamp + QStringLiteral("en\u2192zh.md"));
    const QString dead = record + QStringLiteral(".tmp-q1w2e3"); // its record is written below
    plantClosed(dead, "# partial");
    TranscriptWriter writer;
    EXPECT_EQ(runTask(writer.write(QStringLiteral("# text\n"), record, false)), std::nullopt);
    EXPECT_TRUE(QFile::exists(dead)) << "a later save of the session does not sweep";
    EXPECT_EQ(runTask(writer.write(QStringLiteral("# text\n"), record, true)), std::nullopt);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(record).fileName()});
}

} // namespace
