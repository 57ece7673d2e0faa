// The freedesktop Trash on real files under a throw-away home: where items
// land, their .trashinfo, free names on a collision, and the data folder that
// does not exist yet.
#include "platform/Trash.h"

#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parent folders are made first, because the items live in subfolders of records that do not exist
// yet. An ASSERT failure here returns only from this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable or missing file reads as an empty array, so comparisons against it simply fail.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs in an empty current directory, so that anything written relative to it shows.
class TrashTest : public ::testing::Test {
protected:
    TrashTest()
    {
        // With the data folder gone, moveToTrash has to create the whole Trash tree itself.
        QDir(home.dataHome()).removeRecursively(); // $XDG_DATA_HOME does not exist yet
        saved = QDir::currentPath();
        QDir::setCurrent(cwd.path());
    }
    // The current directory is process-wide, so it is restored for the tests that follow.
    ~TrashTest() override { QDir::setCurrent(saved); }

    QString files(const QString& name) const { return home.dataHome() + QStringLiteral("/Trash/files/") + name; }
    QString info(const QString& name) const
    {
        return home.dataHome() + QStringLiteral("/Trash/info/") + name + QStringLiteral(".trashinfo");
    }
    void expectInfo(const QString& name, const QString& original)
    {
        const QString text = QString::fromUtf8(readFile(info(name)));
        // The info file must be exactly three lines, each ending in a newline: the header, a Path
        // line, and a DeletionDate in YYYY-MM-DDThh:mm:ss form with no zone.
        const QRegularExpression form(QStringLiteral(
            "^\\[Trash Info\\]\nPath=([^\n]+)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$"));
        const auto match = form.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        // The Path value, once percent-decoded, must equal the item's original absolute path.
        EXPECT_EQ(QUrl::fromPercentEncoding(match.captured(1).toUtf8()), original);
    }

    TempHome home;
    // `cwd` is the empty current directory used to catch stray relative writes. `records` holds
    // the items to trash, outside the home.
    QTemporaryDir cwd;
    QTemporaryDir records;
    QString saved;
};

TEST_F(TrashTest, ItemsLandInTheHomeTrashWithTheirInfoAndFreeNames)
{
    // The folder name has non-ASCII characters, a space and a percent sign, so the info file's
    // percent encoding is exercised.
    const QString first = records.path() + QStringLiteral("/会议 记录%/a.md");
    const QString second = records.path() + QStringLiteral("/other/a.md");
    writeFile(first, "one");
    writeFile(second, "two");

    QString error;
    EXPECT_EQ(Trash::moveToTrash(first, &error), files(QStringLiteral("a.md"))) << error.toStdString();
    // The second a.md collides with the first. The free name puts the number before the extension,
    // giving a.2.md.
    EXPECT_EQ(Trash::moveToTrash(second, &error), files(QStringLiteral("a.2.md"))) << error.toStdString();

    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(readFile(files(QStringLiteral("a.md"))), "one");
    EXPECT_EQ(readFile(files(QStringLiteral("a.2.md"))), "two");
    expectInfo(QStringLiteral("a.md"), first);
    expectInfo(QStringLiteral("a.2.md"), second);
    EXPECT_TRUE(readFile(info(QStringLiteral("a.md"))).contains("%25")); // the path is percent-encoded
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(home.dataHome() + QStringLiteral("/Trash")).constData(), &st), 0);
    // The Trash folder that moveToTrash created must be private, at mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(cwd.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(TrashTest, AFolderAndANameWithoutExtensionAreTrashedToo)
{
    writeFile(records.path() + QStringLiteral("/folder/inner.txt"), "x");
    writeFile(records.path() + QStringLiteral("/README"), "y");
    // A file in files/ that has no info still takes its name. A name with no extension gets the
    // number appended, giving README.2.
    writeFile(files(QStringLiteral("README")), "an orphan without info"); // its name is taken

    EXPECT_EQ(Trash::moveToTrash(records.path() + QStringLiteral("/folder")), files(QStringLiteral("folder")));
    EXPECT_EQ(readFile(files(QStringLiteral("folder/inner.txt"))), "x");
    EXPECT_EQ(Trash::moveToTrash(records.path() + QStringLiteral("/README")), files(QStringLiteral("README.2")));
    EXPECT_EQ(readFile(files(QStringLiteral("README"))), "an orphan without info");
    EXPECT_FALSE(QFile::exists(info(QStringLiteral("README"))));
}

TEST_F(TrashTest, AMissingItemFailsAndLeavesNoInfo)
{
    QString error;
    // On failure the returned path is empty and the error text is filled in.
    EXPECT_TRUE(Trash::moveToTrash(records.path() + QStringLiteral("/gone.md"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(info(QStringLiteral("gone.md"))));
}

TEST_F(TrashTest, TakingAnItemBackDiscardsItsInfo)
{
    writeFile(records.path() + QStringLiteral("/a.md"), "one");
    const QString trashed = Trash::moveToTrash(records.path() + QStringLiteral("/a.md"));
    // While the trashed path still exists, discardInfo leaves the info in place. It removes the
    // info only once the item has been moved back out.
    Trash::discardInfo(trashed); // still in the trash: kept
    EXPECT_TRUE(QFile::exists(info(QStringLiteral("a.md"))));
    ASSERT_TRUE(QFile::rename(trashed, records.path() + QStringLiteral("/a.md")));
    Trash::discardInfo(trashed);
    EXPECT_FALSE(QFile::exists(info(QStringLiteral("a.md"))));
}

} // namespace
