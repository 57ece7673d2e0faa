/*
 * Measures translation latency when an output path is configured. first() stamps each attempt's
 * first output, and record() turns the chunk, pending, request and first-output times into one
 * TranslationTiming. write() then rewrites the whole sample list as one compact JSON array.
 * Without an output path every call returns at once.
 */
#include "pipeline/translation/TranslationTiming.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>

namespace {

const QString kMeasurementVersion = QStringLiteral("measurementVersion");
const QString kPendingAge = QStringLiteral("pendingAgeMs");
const QString kQueue = QStringLiteral("queueMs");
const QString kRequestToFirst = QStringLiteral("requestToFirstMs");
const QString kRequestToEnd = QStringLiteral("requestToEndMs");
const QString kChunkToFirst = QStringLiteral("chunkToFirstMs");
const QString kSucceeded = QStringLiteral("succeeded");

// A variable that is set but empty counts as unset; a relative path is resolved against the
// working directory at construction.
std::optional<QString> outputFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("VANTOREL_TIMING_OUTPUT"))
        return std::nullopt;
    const QString path = qEnvironmentVariable("VANTOREL_TIMING_OUTPUT");
    if (path.isEmpty())
        return std::nullopt;
    return QDir::current().absoluteFilePath(path);
}

// Accepts only JSON numbers with no fractional part: 12.0 gives 12, while 12.5 and "12" give
// nothing.
std::optional<qint64> integer(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != std::floor(d))
        return std::nullopt;
    return qint64(d);
}

} // namespace

QJsonObject TranslationTiming::toJson() const
{
    QJsonObject object;
    object.insert(kMeasurementVersion, measurementVersion);
    if (pendingAgeMs)
        object.insert(kPendingAge, *pendingAgeMs);
    object.insert(kQueue, queueMs);
    if (requestToFirstMs)
        object.insert(kRequestToFirst, *requestToFirstMs);
    object.insert(kRequestToEnd, requestToEndMs);
    if (chunkToFirstMs)
        object.insert(kChunkToFirst, *chunkToFirstMs);
    object.insert(kSucceeded, succeeded);
    return object;
}

std::optional<TranslationTiming> TranslationTiming::fromJson(const QJsonObject& object)
{
    const auto version = integer(object, kMeasurementVersion);
    const auto queue = integer(object, kQueue);
    const auto toEnd = integer(object, kRequestToEnd);
    // The version, queue time, request-to-end time and success flag are required; a missing or
    // non-integral one rejects the whole object.
    if (!version || !queue || !toEnd || !object.value(kSucceeded).isBool())
        return std::nullopt;
    TranslationTiming timing;
    timing.measurementVersion = int(*version);
    timing.pendingAgeMs = integer(object, kPendingAge);
    timing.queueMs = *queue;
    timing.requestToFirstMs = integer(object, kRequestToFirst);
    timing.requestToEndMs = *toEnd;
    timing.chunkToFirstMs = integer(object, kChunkToFirst);
    timing.succeeded = object.value(kSucceeded).toBool();
    return timing;
}

qint64 TranslationTiming::millisecondsBetween(double from, double to)
{
    // Negative spans clamp to zero and are rounded to whole milliseconds: from 1.0 to 1.0004 gives
    // 0, and from 2.0 to 1.0 also gives 0.
    const double seconds = std::max(0.0, to - from);
    return qint64(std::round(seconds * 1000.0));
}

TranslationTimingRecorder::TranslationTimingRecorder(Clock& clock)
    : TranslationTimingRecorder(clock, outputFromEnvironment())
{
}

TranslationTimingRecorder::TranslationTimingRecorder(Clock& clock, std::optional<QString> output)
    : m_clock(clock)
    , m_output(std::move(output))
{
}

void TranslationTimingRecorder::first(const QUuid& attempt, double uptime)
{
    // Only the first output of an attempt counts; later calls keep the earlier time.
    if (!m_output || m_firstByAttempt.contains(attempt))
        return;
    m_firstByAttempt.insert(attempt, uptime);
}

void TranslationTimingRecorder::record(const QUuid& attempt, double timingCreatedAt,
                                       std::optional<double> timingPendingAt, double requestStart, bool succeeded)
{
    if (!m_output)
        return;
    const double now = m_clock.uptime();
    const auto firstIt = m_firstByAttempt.constFind(attempt);
    std::optional<double> first;
    // The first-output stamp is removed even when the sample is then dropped for the cap, so
    // finished attempts do not stay in the map.
    if (firstIt != m_firstByAttempt.constEnd()) {
        first = *firstIt;
        m_firstByAttempt.erase(firstIt);
    }
    // Once maxSamples are held, further records are dropped and the file is not rewritten.
    if (m_samples.size() >= maxSamples)
        return;

    TranslationTiming timing;
    if (timingPendingAt)
        timing.pendingAgeMs = TranslationTiming::millisecondsBetween(*timingPendingAt, timingCreatedAt);
    // Suppose a chunk is created at 10.0 s, the request starts at 10.25 s, the first output comes
    // at 11.0 s and now is 12.0 s. That gives queue 250, request-to-first 750, chunk-to-first 1000
    // and request-to-end 1750 ms.
    timing.queueMs = TranslationTiming::millisecondsBetween(timingCreatedAt, requestStart);
    if (first) {
        timing.requestToFirstMs = TranslationTiming::millisecondsBetween(requestStart, *first);
        timing.chunkToFirstMs = TranslationTiming::millisecondsBetween(timingCreatedAt, *first);
    }
    timing.requestToEndMs = TranslationTiming::millisecondsBetween(requestStart, now);
    timing.succeeded = succeeded;
    m_samples.append(timing);
    write();
}

void TranslationTimingRecorder::write() const
{
    QJsonArray array;
    for (const TranslationTiming& timing : m_samples)
        array.append(timing.toJson());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees a half-written array.
    QSaveFile file(*m_output);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    file.commit(); // a failed write is ignored; the next record tries again
}
