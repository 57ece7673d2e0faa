// Our own words for the common errno values, in every UI table; the system's
// text only where we have none.
#include "foundation/L10n.h"
#include "foundation/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemErrorText, CommonValuesReadInTheUiLanguage)
{
    const struct {
        int code;
        QString zhHans, en;
    } cases[] = {
        {ENOENT, QStringLiteral("文件或文件夹不存在"), QStringLiteral("The file or folder does not exist")},
        {EACCES, QStringLiteral("没有访问权限"), QStringLiteral("Permission denied")},
        {EROFS, QStringLiteral("磁盘是只读的"), QStringLiteral("The disk is read-only")},
        {ENOSPC, QStringLiteral("磁盘空间不足"), QStringLiteral("Not enough disk space")},
        {ENOTDIR, QStringLiteral("路径中有一项不是文件夹"), QStringLiteral("Part of the path is not a folder")},
        {EEXIST, QStringLiteral("同名的文件已经存在"), QStringLiteral("A file with that name already exists")},
        {EISDIR, QStringLiteral("这是文件夹，不是文件"), QStringLiteral("This is a folder, not a file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        L10n::setUiLanguage(QStringLiteral("zh-Hans"));
        EXPECT_EQ(SystemErrorText::describe(c.code), c.zhHans);
        EXPECT_NE(SystemErrorText::describe(c.code), SystemErrorText::system(c.code));
        L10n::setUiLanguage(QStringLiteral("en"));
        EXPECT_EQ(SystemErrorText::describe(c.code), c.en);
        // Every other table has its own words for it.
        for (const char* code : {"zh-Hant", "ja", "ko"}) {
            L10n::setUiLanguage(QString::fromLatin1(code));
            EXPECT_NE(SystemErrorText::ours(c.code), c.zhHans) << code;
            EXPECT_FALSE(SystemErrorText::ours(c.code).isEmpty()) << code;
        }
    }
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    // Anything else: the system's own text is all there is.
    EXPECT_EQ(SystemErrorText::ours(EIO), QString());
    EXPECT_EQ(SystemErrorText::describe(EIO), SystemErrorText::system(EIO));
    EXPECT_EQ(SystemErrorText::system(ENOTDIR), QStringLiteral("Not a directory"));
}

} // namespace
