// What a killed write leaves behind: our stale temporary record files are
// removed from the records folder, anything else is left alone; and a
// session's first save clears the folder of them.
#include "session/transcript/TranscriptWriter.h"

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

TEST(TranscriptWriterTest, OnlyOurTemporaryFilesOlderThanAMinuteAreRemoved)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct Case {
        const char* name;
        qint64 ageSeconds;
        bool removed;
    } cases[] = {
        {"Vantorel 2026-03-05 14.02.33 · en→zh.md.tmp-a1B2c3", 120, true},
        {"Vantorel 2026-03-05 14.02.33 · en→zh.md.tmp-a1B2c3x", 120, false}, // not six characters
        {"Vantorel 2026-03-05 14.02.33 · en→zh.md.tmp-a1B2c", 120, false},
        {"notes.txt.tmp-a1B2c3", 120, false},                 // not a record's
        {".md.tmp-a1B2c3", 120, false},                       // no name before it
        {"fresh.md.tmp-Zz9Yy8", 30, false},                   // maybe a write under way
        {"minute.md.tmp-Zz9Yy8", 59, false},
        {"old.md.tmp-000000", 3600, true},
        {"old.md", 3600, false},                              // a record
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
        touch(dir.filePath(QString::fromUtf8(c.name)), now.addSecs(-c.ageSeconds));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.md.tmp-abcdef"))); // a folder, not a file
    EXPECT_EQ(TranscriptWriter::removeStaleTemporaries(dir.path(), now), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromUtf8(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.md.tmp-abcdef")).isDir());
    EXPECT_EQ(TranscriptWriter::removeStaleTemporaries(dir.filePath("missing"), now), 0);
}

TEST(TranscriptWriterTest, AWriteThatSweepsFirstLeavesOnlyTheRecord)
{
    QTemporaryDir dir;
    const QString stale = dir.filePath("earlier.md.tmp-q1w2e3");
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
