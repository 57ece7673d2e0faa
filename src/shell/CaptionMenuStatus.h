#pragma once
// What the tray icon and its label show about the caption session.
#include <QString>
#include <QHashFunctions>

#include <array>
#include <optional>

enum class CaptionMenuStatus {
    idle,              // no caption session
    starting,          // starting, resuming, or switching the meeting language
    running,           // captions are live
    paused,            // the user paused the session
    translationPaused, // captions run, translations are held back
};

namespace CaptionMenuStatuses {
// Every status, in declaration order.
constexpr std::array<CaptionMenuStatus, 5> all{CaptionMenuStatus::idle, CaptionMenuStatus::starting,
                                               CaptionMenuStatus::running, CaptionMenuStatus::paused,
                                               CaptionMenuStatus::translationPaused};

// "idle", "starting", "running", "paused", "translationPaused".
QString rawValue(CaptionMenuStatus status);
// The status whose raw value is exactly `raw` (letter case counts), else none.
std::optional<CaptionMenuStatus> fromRawValue(const QString& raw);
} // namespace CaptionMenuStatuses

inline size_t qHash(CaptionMenuStatus status, size_t seed = 0) noexcept
{
    return ::qHash(int(status), seed);
}
