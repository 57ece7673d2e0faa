/*
 * Converts the consent choice to and from its stored text. Reading back tries each of the three
 * values through rawValue, so both directions share one spelling.
 */
#include "summaries/model/MeetingSummaryConsent.h"

QString rawValue(MeetingSummaryConsent consent)
{
    switch (consent) {
    case MeetingSummaryConsent::undecided:
        return QStringLiteral("undecided");
    case MeetingSummaryConsent::enabled:
        return QStringLiteral("enabled");
    case MeetingSummaryConsent::disabled:
        return QStringLiteral("disabled");
    }
    return {};
}

std::optional<MeetingSummaryConsent> meetingSummaryConsentFromRawValue(QStringView text)
{
    // Texts are compared exactly, letter case included, so "Enabled" matches nothing and gives
    // none.
    for (const auto consent :
         {MeetingSummaryConsent::undecided, MeetingSummaryConsent::enabled, MeetingSummaryConsent::disabled}) {
        if (text == rawValue(consent))
            return consent;
    }
    return std::nullopt;
}
