#pragma once
// The versions every summarize request and every new summary document carry;
// an answer must echo the request's.
#include <QString>
#include <QtGlobal>

namespace MeetingSummaryVersion {
inline constexpr qint64 schema = 1;
inline QString prompt() { return QStringLiteral("2026-08-31-v1"); }
} // namespace MeetingSummaryVersion
