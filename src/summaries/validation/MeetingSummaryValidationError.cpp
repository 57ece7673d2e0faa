/*
 * Maps each validation error case to a string equal to its enumerator name, so the reason a
 * summary was refused can be shown or compared as text.
 */
#include "summaries/validation/MeetingSummaryValidationError.h"

QString description(MeetingSummaryValidationError error)
{
    // The switch names every enumerator and has no default, so a compiler's warning for unhandled
    // enumerators can flag a new case that has no string.
    switch (error) {
    case MeetingSummaryValidationError::versionMismatch:
        return QStringLiteral("versionMismatch");
    case MeetingSummaryValidationError::contentTooLarge:
        return QStringLiteral("contentTooLarge");
    case MeetingSummaryValidationError::sectionLimitExceeded:
        return QStringLiteral("sectionLimitExceeded");
    case MeetingSummaryValidationError::itemTextTooLarge:
        return QStringLiteral("itemTextTooLarge");
    case MeetingSummaryValidationError::missingSourceReference:
        return QStringLiteral("missingSourceReference");
    case MeetingSummaryValidationError::unknownSourceReference:
        return QStringLiteral("unknownSourceReference");
    case MeetingSummaryValidationError::sourceReferenceTimeMismatch:
        return QStringLiteral("sourceReferenceTimeMismatch");
    case MeetingSummaryValidationError::invalidProcessedThrough:
        return QStringLiteral("invalidProcessedThrough");
    case MeetingSummaryValidationError::personalItemWithoutAliasEvidence:
        return QStringLiteral("personalItemWithoutAliasEvidence");
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to the
    // enum, and gives an empty string.
    return {};
}
