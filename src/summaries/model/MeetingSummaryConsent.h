#pragma once
// The user's choice about meeting summaries, kept as its text in the user
// default "meetingSummaryConsent"; a missing or unknown text means undecided
// (the caller's reading).
#include <QString>
#include <QStringView>

#include <optional>

enum class MeetingSummaryConsent {
    undecided, // "undecided"
    enabled,   // "enabled"
    disabled,  // "disabled"
};

QString rawValue(MeetingSummaryConsent consent);
// Exactly the three texts above (letter case included); none for any other.
std::optional<MeetingSummaryConsent> meetingSummaryConsentFromRawValue(QStringView text);
