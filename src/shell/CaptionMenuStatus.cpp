/*
 * Converts caption menu statuses to and from fixed strings.
 */
#include "shell/CaptionMenuStatus.h"

QString CaptionMenuStatuses::rawValue(CaptionMenuStatus status)
{
    switch (status) {
    case CaptionMenuStatus::idle:
        return QStringLiteral("idle");
    case CaptionMenuStatus::starting:
        return QStringLiteral("starting");
    case CaptionMenuStatus::running:
        return QStringLiteral("running");
    case CaptionMenuStatus::paused:
        return QStringLiteral("paused");
    case CaptionMenuStatus::translationPaused:
        return QStringLiteral("translationPaused");
    }
    // Reached only for a value outside the enumeration; gives an empty string.
    return {};
}

std::optional<CaptionMenuStatus> CaptionMenuStatuses::fromRawValue(const QString& raw)
{
    // Linear search over all statuses with a case-sensitive match: "Paused" gives none.
    for (const CaptionMenuStatus status : all) {
        if (rawValue(status) == raw)
            return status;
    }
    return std::nullopt;
}
