// What a killed write leaves behind: our stale temporary record files are
// removed from the records folder when their record exists and given back as
// a recovered record when it does not, anything else is left alone; and a
// session's first save sweeps the folder.
#include "session/transcript/TranscriptWriter.h"

#include "platform/AtomicFile.h"
#include "session/transcript/TranscriptNaming.h"

#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# partial");
    ASSERT_TRUE(file.flush()); // before the time is set: a later flush would change it
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

TEST(TranscriptWriterTest, OnlyOurStaleTemporaryFilesAreSweptAndAnOnlyCopyIsRecovered)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    enum class Outcome { kept, removed, recovered };
    const struct Case {
        const char* name;
        qint64 ageSeconds;
        bool recordExists;
        Outcome outcome;
    } cases[] = {
        {"Vantorel 2026-03-05 14.02.33 · en→zh.md.tmp-a1B2c3", 120, true, Outcome::removed},
        {"Vantorel 2026-03-05 14.02.33 · en→ja.md.tmp-a1B2c3", 120, false, Outcome::recovered},
        {"Vantorel 2026-03-05 14.02.33 · en→zh.md.tmp-a1B2c3x", 120, false, Outcome::kept}, // not six characters
        {"Vantorel 2026-03-05 14.02.33 · en→zh.md.tmp-a1B2c", 120, false, Outcome::kept},
        {"notes.txt.tmp-a1B2c3", 120, false, Outcome::kept}, // not a record's
        {".md.tmp-a1B2c3", 120, false, Outcome::kept},       // no name before it
        {"fresh.md.tmp-Zz9Yy8", 30, true, Outcome::kept},    // maybe a write under way
        {"minute.md.tmp-Zz9Yy8", 59, false, Outcome::kept},
        {"old.md.tmp-000000", 3600, true, Outcome::removed},
        {"lost.md.tmp-000000", 3600, false, Outcome::recovered},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        touch(dir.filePath(name), now.addSecs(-c.ageSeconds));
        if (c.recordExists)
            touch(dir.filePath(name.left(name.lastIndexOf(QStringLiteral(".tmp-")))), now);
    }
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.md.tmp-abcdef"))); // a folder, not a file
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(dir.path(), now), (TranscriptWriter::SweepResult{2, 2}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QFile::exists(dir.filePath(name)), c.outcome == Outcome::kept);
        const QString recovered =
            TranscriptNaming::recoveredName(name.left(name.lastIndexOf(QStringLiteral(".tmp-"))));
        EXPECT_EQ(QFile::exists(dir.filePath(recovered)), c.outcome == Outcome::recovered);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.md.tmp-abcdef")).isDir());
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(dir.filePath("missing"), now), TranscriptWriter::SweepResult{});
}

TEST(TranscriptWriterTest, AMeetingLeftOnlyInTheTemporaryFileOfAKilledFirstSaveComesBackAtTheNextStart)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("Vantorel 2026-03-05 14.02.33 · en→zh · Sync.md"));
    const QByteArray meeting = "# 会议字幕记录\n\n`00:00:01` hello\n";
    // Killed after the text is on disk under its temporary name, before it takes the record's.
    ASSERT_FALSE(AtomicFile::writePrivate(record, meeting, AtomicFile::Existing::Replace, [] { return false; }));
    ASSERT_FALSE(QFile::exists(record));
    // Someone else's file of the recovered name is never replaced.
    const QString recovered = dir.filePath(TranscriptNaming::recoveredName(QFileInfo(record).fileName()));
    touch(recovered, QDateTime::currentDateTimeUtc());

    // The next start sweeps once the leftover is more than a minute old.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(120);
    EXPECT_EQ(TranscriptWriter::sweepTemporaries(dir.path(), later), (TranscriptWriter::SweepResult{0, 1}));
    const QString second = dir.filePath(TranscriptNaming::recoveredName(QFileInfo(record).fileName(), 2));
    EXPECT_TRUE(second.endsWith(QStringLiteral("Sync (recovered 2).md")));
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), meeting);
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::ReadOther);
    QFile other(recovered);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("# partial"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(TranscriptWriterTest, AWriteThatSweepsFirstLeavesOnlyTheRecord)
{
    QTemporaryDir dir;
    const QString stale = dir.filePath("record.md.tmp-q1w2e3"); // its record is written below
    touch(stale, QDateTime::currentDateTimeUtc().addSecs(-300));
    TranscriptWriter writer;
    const QString record = dir.filePath("record.md");
    EXPECT_EQ(runTask(writer.write(QStringLiteral("# text\n"), record, false)), std::nullopt);
    EXPECT_TRUE(QFile::exists(stale)) << "a later save of the session does not sweep";
    EXPECT_EQ(runTask(writer.write(QStringLiteral("# text\n"), record, true)), std::nullopt);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"record.md"});
}

} // namespace
