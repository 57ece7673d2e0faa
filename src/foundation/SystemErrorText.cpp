/*
 * Turns errno values into user text. A fixed set of codes maps to UI-language lookups through
 * trAny, and describe falls back to the C library's strerror text for every other code.
 */
#include "foundation/SystemErrorText.h"

#include "foundation/L10n.h"

#include <cerrno>
#include <cstring>

namespace SystemErrorText {

QString ours(int code)
{
    switch (code) {
    case ENOENT:
        return trAny(QStringLiteral("文件或文件夹不存在"));
    case EACCES:
        return trAny(QStringLiteral("没有访问权限"));
    case EROFS:
        return trAny(QStringLiteral("磁盘是只读的"));
    case ENOSPC:
        return trAny(QStringLiteral("磁盘空间不足"));
    case ENOTDIR:
        return trAny(QStringLiteral("路径中有一项不是文件夹"));
    case EEXIST:
        return trAny(QStringLiteral("同名的文件已经存在"));
    case EISDIR:
        return trAny(QStringLiteral("这是文件夹，不是文件"));
    default:
        return {};
    }
}

QString system(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString describe(int code)
{
    const QString text = ours(code);
    // An empty result from ours means there is no own text, so the system's text is used instead.
    return text.isEmpty() ? system(code) : text;
}

} // namespace SystemErrorText
