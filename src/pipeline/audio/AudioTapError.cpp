/*
 * Builds capture errors. The factories set kind, step and status, and take the detail from
 * libpulse's text unless one is passed. The constructor renders the translated description once
 * into m_what, so what() returns that fixed text.
 */
#include "pipeline/audio/AudioTapError.h"

#include "foundation/L10n.h"

#include <pulse/error.h>

AudioTapError::AudioTapError(Kind kind, QString step, int status, QString detail)
    : m_kind(kind)
    , m_step(std::move(step))
    , m_status(status)
    , m_detail(std::move(detail))
    , m_what(localizedDescription().toUtf8())
{
}

AudioTapError AudioTapError::serverUnreachable(int status)
{
    return AudioTapError(Kind::ServerUnreachable, QString(), status, describeStatus(status));
}

AudioTapError AudioTapError::step(const QString& step, int status)
{
    return AudioTapError(Kind::Step, step, status, describeStatus(status));
}

AudioTapError AudioTapError::step(const QString& step, int status, const QString& detail)
{
    return AudioTapError(Kind::Step, step, status, detail);
}

QString AudioTapError::describeStatus(int status)
{
    const char* text = pa_strerror(status);
    return text && *text ? QString::fromUtf8(text) : QString::number(status);
}

QString AudioTapError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::ServerUnreachable:
        return trAny(QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：%@"), {m_detail});
    case Kind::Step:
        // The step is translated on its own and then placed into the outer translated template, so
        // both parts follow the current language.
        return trAny(QStringLiteral("%@失败：%@"), {trAny(m_step), m_detail});
    }
    return QString();
}
