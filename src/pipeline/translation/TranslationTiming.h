#pragma once
// Latency records of translation attempts, for measuring caption delay.
//
// Only when the process starts with VANTOREL_TIMING_OUTPUT naming a file: each
// finished attempt adds one record, and the whole list (at most 1000) is
// rewritten to that file as a compact JSON array after each addition.
// Main thread only.
#include "foundation/Clock.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct TranslationTiming {
    int measurementVersion = 2;
    std::optional<qint64> pendingAgeMs;     // chunk cut − first pending sight of its text
    qint64 queueMs = 0;                     // chunk cut → request start
    std::optional<qint64> requestToFirstMs; // request start → first visible delta
    qint64 requestToEndMs = 0;              // request start → end of the attempt handled
    std::optional<qint64> chunkToFirstMs;   // chunk cut → first visible delta
    bool succeeded = false;

    // Absent fields are left out, never written as null.
    QJsonObject toJson() const;
    static std::optional<TranslationTiming> fromJson(const QJsonObject& object);

    // Seconds from `from` to `to` in whole milliseconds: clamped at 0, rounded
    // half away from zero.
    static qint64 millisecondsBetween(double from, double to);

    friend bool operator==(const TranslationTiming&, const TranslationTiming&) = default;
};

class TranslationTimingRecorder {
public:
    static constexpr int maxSamples = 1000;

    // Reads VANTOREL_TIMING_OUTPUT (a relative path is taken from the current
    // directory); without it nothing is measured or written.
    explicit TranslationTimingRecorder(Clock& clock = Clock::system());
    // Records into `output` (none: off).
    TranslationTimingRecorder(Clock& clock, std::optional<QString> output);

    bool enabled() const { return m_output.has_value(); }
    const std::optional<QString>& output() const { return m_output; }
    const QList<TranslationTiming>& samples() const { return m_samples; }

    // A non-blank delta of `attempt` was shown at `uptime`; only the first counts.
    void first(const QUuid& attempt, double uptime);
    // The end of `attempt` is being handled now. Times are uptimes in seconds.
    void record(const QUuid& attempt, double timingCreatedAt, std::optional<double> timingPendingAt,
                double requestStart, bool succeeded);
    // Forgets the first-delta times of abandoned attempts (at a session start).
    void clearAttempts() { m_firstByAttempt.clear(); }

private:
    void write() const;

    Clock& m_clock;
    std::optional<QString> m_output;
    QList<TranslationTiming> m_samples;
    QHash<QUuid, double> m_firstByAttempt;
};
