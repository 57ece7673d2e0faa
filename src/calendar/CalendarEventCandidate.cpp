/*
 * Gives a candidate its identity: the candidate policy's fingerprint of it.
 */
#include "calendar/CalendarEventCandidate.h"

#include "calendar/CalendarCandidatePolicy.h"

QString CalendarEventCandidate::id() const
{
    return CalendarCandidatePolicy::fingerprint(*this);
}
