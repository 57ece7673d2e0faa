/*
 * Checks how loadTranscripts turns a folder into a list of TranscriptFile records, and how a
 * record's equality, hash and accessibility ID are formed. The fixture works on a records folder
 * under a temporary home. RecordFolder::write fills the folder, and a record written with a larger
 * last argument ends up later in the result. listingOrder reads the raw directory order with
 * readdir, so a test can predict where records with the same date land, because the loader keeps
 * the listing order when dates tie.
 */
#include "session/records/TranscriptFile.h"
#include "support/TempHome.h"

#include "mainwindow/records/RecordFolder.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

namespace {

class TranscriptListingTest : public TempHomeTest {
protected:
    // Only a path at first: the first test expects the folder to be absent and still absent after
    // loading.
    QString folder = tempHome.home() + QStringLiteral("/records");

    QStringList names(const QList<TranscriptFile>& files) const
    {
        QStringList result;
        for (const TranscriptFile& file : files)
            result.append(file.fileName());
        return result;
    }

    // The folder's names in the order the system lists them.
    QStringList listingOrder() const
    {
        QStringList order;
        // The listing includes "." and "..", so callers filter the names they want.
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        while (const dirent* entry = ::readdir(dir))
            order.append(QFile::decodeName(entry->d_name));
        ::closedir(dir);
        return order;
    }
};

TEST_F(TranscriptListingTest, MissingFolderGivesNothingAndIsNotCreated)
{
    // A missing folder gives an empty result rather than an error, and loading must not create the
    // folder.
    EXPECT_TRUE(loadTranscripts(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(TranscriptListingTest, OnlyRegularMarkdownFilesOfTheFolderItselfAreRecords)
{
    // Only b.md and a.md qualify among these. The suffix match is case-sensitive, so d.MD and e.Md
    // are out. y.md is a folder, and files inside sub or the dotted summaries folder are not
    // scanned.
    RecordFolder::write(folder, QStringLiteral("b.md"), "b", 1);
    RecordFolder::write(folder, QStringLiteral("a.md"), "a", 5);
    RecordFolder::write(folder, QStringLiteral("c.txt"), "c", 0);
    RecordFolder::write(folder, QStringLiteral("d.MD"), "d", 0);
    RecordFolder::write(folder, QStringLiteral("e.Md"), "e", 0);
    QDir().mkpath(folder + QStringLiteral("/y.md"));
    RecordFolder::write(folder + QStringLiteral("/sub"), QStringLiteral("x.md"), "x", 0);
    RecordFolder::write(folder + QStringLiteral("/.vantorel-summaries"), QStringLiteral("x.json"), "{}", 0);
    // A link to a regular file is a record; a link to a folder is not.
    ASSERT_EQ(::symlink("b.md", QFile::encodeName(folder + QStringLiteral("/link.md")).constData()), 0);
    // dirlink.md ends in .md but points at a folder, so it is left out like y.md.
    ASSERT_EQ(::symlink("sub", QFile::encodeName(folder + QStringLiteral("/dirlink.md")).constData()), 0);

    const QList<TranscriptFile> files = loadTranscripts(folder);
    QStringList got = names(files);
    // link.md carries b.md's date: the two keep the listing's order between them.
    ASSERT_EQ(got.size(), 3) << got.join(QLatin1Char(' ')).toStdString();
    // The tied dates leave the first two places unordered, so they are compared as a set. a.md was
    // written with the larger value 5, so it comes last.
    EXPECT_EQ(QSet<QString>(got.begin(), got.begin() + 2),
              (QSet<QString>{QStringLiteral("b.md"), QStringLiteral("link.md")}));
    EXPECT_EQ(got.last(), QStringLiteral("a.md"));
    // The title is the file name with .md cut off.
    EXPECT_EQ(files.last().title(), QStringLiteral("a"));
}

TEST_F(TranscriptListingTest, HiddenRecordsAreListedWithTheirDottedTitle)
{
    // Hidden names are not skipped. Only the final .md is removed, so .x.md gives ".x" and q.y.md
    // gives "q.y".
    RecordFolder::write(folder, QStringLiteral(".x.md"), "x");
    RecordFolder::write(folder, QStringLiteral("q.y.md"), "y", 1);
    const QList<TranscriptFile> files = loadTranscripts(folder);
    ASSERT_EQ(names(files), (QStringList{QStringLiteral(".x.md"), QStringLiteral("q.y.md")}));
    EXPECT_EQ(files[0].title(), QStringLiteral(".x"));
    EXPECT_EQ(files[1].title(), QStringLiteral("q.y"));
}

TEST_F(TranscriptListingTest, EqualDatesKeepTheListingOrderAndAnUnreadableDateSortsLast)
{
    for (const char* name : {"p.md", "q.md", "r.md", "s.md"})
        RecordFolder::write(folder, QString::fromLatin1(name), "same", 10);
    RecordFolder::write(folder, QStringLiteral("new.md"), "new", 0);
    RecordFolder::write(folder, QStringLiteral("old.md"), "old", 60);
    // A link whose target is gone: still a record, with no date.
    ASSERT_EQ(::symlink("gone", QFile::encodeName(folder + QStringLiteral("/dangling.md")).constData()), 0);

    QStringList sameDate;
    for (const QString& name : listingOrder()) {
        // Four characters ending in .md matches exactly p.md, q.md, r.md and s.md. new.md, old.md,
        // dangling.md, "." and ".." all have other lengths.
        if (name.size() == 4 && name.endsWith(QStringLiteral(".md")))
            sameDate.append(name);
    }
    const QList<TranscriptFile> files = loadTranscripts(folder);
    // new.md (0) comes first, then the four records at 10 in readdir order, then old.md (60). The
    // dangling link comes last.
    const QStringList expected = QStringList{QStringLiteral("new.md")} + sameDate
                                 + QStringList{QStringLiteral("old.md"), QStringLiteral("dangling.md")};
    EXPECT_EQ(names(files), expected);
    // A date that cannot be read is stored as distantPast, which sorts after every real date.
    EXPECT_EQ(files.last().date, TranscriptFile::distantPast());
}

TEST(TranscriptFileTest, IdentityAndAccessibilityID)
{
    // Equality and hashing use only the path: the same path with a null date compares equal and
    // hashes alike.
    const TranscriptFile a(QStringLiteral("/x/a.md"), QDateTime::currentDateTimeUtc());
    // The expected ID is fixed lowercase hex. The round trip below shows that the ID is the hex of
    // the file URL's UTF-8 bytes.
    EXPECT_EQ(a.accessibilityID(), QStringLiteral("66696c653a2f2f2f782f612e6d64"));
    EXPECT_EQ(a, TranscriptFile(QStringLiteral("/x/a.md"), {}));
    EXPECT_EQ(qHash(a), qHash(TranscriptFile(QStringLiteral("/x/a.md"), {})));

    // Spaces and Chinese are percent-encoded before the bytes are written out.
    const QString id = TranscriptFile(QStringLiteral("/x/周会 1.md"), {}).accessibilityID();
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(id.toLatin1())),
              QStringLiteral("file:///x/%E5%91%A8%E4%BC%9A%201.md"));
    // Whatever the path holds, the ID contains only 0-9 and a-f.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(id).hasMatch());
}

} // namespace
