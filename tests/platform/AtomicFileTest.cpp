// The mode an atomic write gives its file: set on the temporary file before it
// takes the target's name, so nothing is set through the name afterwards.
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Permission bits of the path itself (lstat does not follow a link), masked with 07777 so setuid,
// setgid and sticky count too; -1 when lstat fails, so a missing file never matches a real mode.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(AtomicFileTest, TheFileHasItsModeBeforeItTakesItsName)
{
    // The document mode is checked with both Existing policies, the private mode with Replace
    // only.
    const struct Case {
        const char* what;
        mode_t mode;
        AtomicFile::Existing existing;
    } cases[] = {
        {"private, replacing", AtomicFile::privateMode, AtomicFile::Existing::Replace},
        {"a document, replacing", AtomicFile::documentMode, AtomicFile::Existing::Replace},
        {"a document, kept from replacing", AtomicFile::documentMode, AtomicFile::Existing::Keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("file.txt"));
        QStringList temporaries;
        int temporaryMode = -1;
        // The callback runs while the temporary file exists and before it takes the target's name;
        // it records the listing, hidden names included, and the temporary's mode, then returns
        // true so the write goes on.
        ASSERT_TRUE(AtomicFile::write(target, "text\n", c.mode, c.existing, [&] {
            temporaries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            if (temporaries.size() == 1)
                temporaryMode = modeOf(dir.filePath(temporaries.first()));
            return true;
        }));
        // One entry at callback time: the target did not exist yet and the temporary was the only
        // file.
        ASSERT_EQ(temporaries.size(), 1);
        EXPECT_TRUE(temporaries.first().startsWith(QStringLiteral("file.txt.tmp-")));
        EXPECT_EQ(temporaryMode, int(c.mode));
        EXPECT_EQ(modeOf(target), int(c.mode));
        // Afterwards only the target remains, so no temporary is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.txt")});
    }
}

} // namespace
