/*
 * Converts a summary status to and from its stored text. Reading back tries each of the five
 * values through rawValue and compares texts exactly, so both directions share one spelling.
 */
#include "summaries/model/MeetingSummaryStatus.h"

QString rawValue(MeetingSummaryStatus status)
{
    switch (status) {
    case MeetingSummaryStatus::active:
        return QStringLiteral("active");
    case MeetingSummaryStatus::finalizing:
        return QStringLiteral("finalizing");
    case MeetingSummaryStatus::finished:
        return QStringLiteral("finished");
    case MeetingSummaryStatus::failed:
        return QStringLiteral("failed");
    case MeetingSummaryStatus::interrupted:
        return QStringLiteral("interrupted");
    }
    // Reached only for a value outside the five enumerators; the empty text it returns matches
    // none of the five when read back.
    return {};
}

std::optional<MeetingSummaryStatus> meetingSummaryStatusFromRawValue(QStringView text)
{
    for (const auto status : {MeetingSummaryStatus::active, MeetingSummaryStatus::finalizing,
                              MeetingSummaryStatus::finished, MeetingSummaryStatus::failed,
                              MeetingSummaryStatus::interrupted}) {
        if (text == rawValue(status))
            return status;
    }
    return std::nullopt;
}
