#pragma once
// What the summary detail view writes, without widgets: the source time of a
// chip, the owner/deadline line of an action item, and the look of each
// summary status.
#include "summaries/model/MeetingSummaryStatus.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace SummaryDetailText {
// "hh:mm:ss" with whole hours, not wrapped at 24 (360000 s -> "100:00:00").
// Negative seconds count as 0.
QString sourceTime(qint64 seconds);
// The present values of owner and deadline joined by " · "; none when both
// are absent.
std::optional<QString> metaLine(const std::optional<QString>& owner, const std::optional<QString>& deadline);

struct StatusLook {
    QString textKey; // looked up before it is shown
    QString symbol;
    bool warning = false; // warning colour, else textSecondary
};
StatusLook statusLook(MeetingSummaryStatus status);
// The retry action exists only for failed and interrupted summaries.
bool offersRetry(MeetingSummaryStatus status);
} // namespace SummaryDetailText
