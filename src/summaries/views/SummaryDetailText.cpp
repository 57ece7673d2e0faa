/*
 * Pure text helpers for the summary detail view: a time formatter, an owner/deadline joiner, a
 * status-to-look mapping and the retry test. None of them keeps state.
 */
#include "summaries/views/SummaryDetailText.h"

#include <QStringList>

namespace SummaryDetailText {

QString sourceTime(qint64 seconds)
{
    // Clamped to zero first; 3725 s gives hours 1, minutes 2, seconds 5, so "01:02:05".
    const qint64 s = qMax<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QString> metaLine(const std::optional<QString>& owner, const std::optional<QString>& deadline)
{
    QStringList parts;
    // A present but empty string is still appended, so an empty owner with deadline "d" gives " ·
    // d".
    if (owner)
        parts.append(*owner);
    if (deadline)
        parts.append(*deadline);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

StatusLook statusLook(MeetingSummaryStatus status)
{
    switch (status) {
    // Active and finalizing share one look. For a value outside the listed cases, the return after
    // the switch gives a default look with empty strings and no warning.
    case MeetingSummaryStatus::active:
    case MeetingSummaryStatus::finalizing:
        return {QStringLiteral("正在整理会议要点…"), QStringLiteral("ellipsis.circle"), false};
    case MeetingSummaryStatus::finished:
        return {QStringLiteral("会议总结"), QStringLiteral("checkmark.circle.fill"), false};
    case MeetingSummaryStatus::failed:
        return {QStringLiteral("总结暂时不可用"), QStringLiteral("exclamationmark.triangle"), true};
    case MeetingSummaryStatus::interrupted:
        return {QStringLiteral("总结已中断"), QStringLiteral("pause.circle"), true};
    }
    return {};
}

bool offersRetry(MeetingSummaryStatus status)
{
    return status == MeetingSummaryStatus::failed || status == MeetingSummaryStatus::interrupted;
}

} // namespace SummaryDetailText
