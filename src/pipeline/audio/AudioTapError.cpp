#include "pipeline/audio/AudioTapError.h"

#include "foundation/L10n.h"

AudioTapError::AudioTapError(Kind kind, QString step, int status)
    : m_kind(kind), m_step(std::move(step)), m_status(status), m_what(localizedDescription().toUtf8())
{
}

AudioTapError AudioTapError::permissionOrTapCreation(int status)
{
    return AudioTapError(Kind::PermissionOrTapCreation, QString(), status);
}

AudioTapError AudioTapError::device(const QString& step, int status)
{
    return AudioTapError(Kind::Device, step, status);
}

QString AudioTapError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::PermissionOrTapCreation:
        return fillPlaceholders(trAny(QStringLiteral("无法捕获系统音频（错误 %@）。可能还没允许「系统录音」权限。")),
                                {QString::number(m_status)});
    case Kind::Device:
        return fillPlaceholders(trAny(QStringLiteral("%@失败：%@")), {trAny(m_step), QString::number(m_status)});
    }
    return QString();
}
