/*
 * Maps each status to the row's default status line through L10n::tr; unknown shows the row's own
 * explanation instead of a fixed text.
 */
#include "onboarding/PermissionStatus.h"

#include "foundation/L10n.h"

QString permissionStatusText(PermissionStatus status, const QString& why)
{
    switch (status) {
    case PermissionStatus::unknown:
        return why;
    case PermissionStatus::prompted:
        return L10n::tr(QStringLiteral("正在检查系统声音…"));
    case PermissionStatus::granted:
        return L10n::tr(QStringLiteral("已允许"));
    case PermissionStatus::denied:
        return L10n::tr(QStringLiteral("被拒绝"));
    case PermissionStatus::needsSettings:
        return L10n::tr(QStringLiteral("需要在系统里设置：点“查看说明”。"));
    case PermissionStatus::unconfirmed:
        return L10n::tr(QStringLiteral("还没听到系统声音：播放一段声音后回到这里会再检查。"));
    }
    // Reached only for a value outside the enumerators, for example from a cast, and then falls
    // back to the explanation as unknown does.
    return why;
}
