/*
 * Checks TranslationTimingRecorder, which keeps one sample per translation attempt and notes only
 * the first delta time for each id. Each record rewrites a JSON file that holds every sample so
 * far. Times go in as seconds on the fake clock, which starts at 1000.0, and are written as
 * rounded milliseconds, leaving out any field that has no value.
 */
#include "pipeline/translation/TranslationTiming.h"
#include "support/QtPrinters.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TranslationTimingTest : public ::testing::Test {
protected:
    QByteArray fileBytes() const
    {
        // A missing or unreadable file gives empty bytes, which parse to an empty array.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // Inside the temporary directory, so each test starts without the file.
    QString path = dir.filePath(QStringLiteral("timing.json"));
    FakeClock clock{1000.0};
};

TEST_F(TranslationTimingTest, WritesOneCompactRecordPerAttempt)
{
    TranslationTimingRecorder recorder(clock, path);
    const QUuid streamed = QUuid::createUuid();
    const QUuid failed = QUuid::createUuid();

    // Chunk cut at 1000.0 after its text waited 0.5 s; request 2.6 ms later.
    recorder.first(streamed, 1000.3);
    recorder.first(streamed, 1000.4); // only the first delta counts
    clock.advance(1.0);
    // With the clock at 1001.0, pendingAgeMs is (1000.0 − 999.5) = 500 and queueMs is 2.6 rounded
    // to 3. requestToFirstMs is (1000.3 − 1000.0026) = 297.4, giving 297; requestToEndMs is
    // (1001.0 − 1000.0026) = 997.4, giving 997; chunkToFirstMs is 300.
    recorder.record(streamed, 1000.0, 999.5, 1000.0026, true);

    // No pending time, a request 0.4 ms after the cut, failed before any delta.
    recorder.record(failed, 1000.0, std::nullopt, 1000.0004, false);
    // A pending time after the cut never gives a negative age.
    recorder.record(QUuid::createUuid(), 1000.0, 1000.2, 1000.5, false);

    const QByteArray bytes = fileBytes();
    // Compact JSON has no newline, and absent values are left out rather than written as null.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains("null"));
    const QJsonArray records = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject(), (QJsonObject{{"measurementVersion", 2},
                                                  {"pendingAgeMs", 500},
                                                  {"queueMs", 3},
                                                  {"requestToFirstMs", 297},
                                                  {"requestToEndMs", 997},
                                                  {"chunkToFirstMs", 300},
                                                  {"succeeded", true}}));
    EXPECT_EQ(records[1].toObject(),
              (QJsonObject{{"measurementVersion", 2}, {"queueMs", 0}, {"requestToEndMs", 1000}, {"succeeded", false}}));
    EXPECT_EQ(records[2].toObject().value("pendingAgeMs").toInt(), 0);
    EXPECT_EQ(records[2].toObject().value("requestToEndMs").toInt(), 500);
    // Each written record reads back equal to the sample kept in memory.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TranslationTiming::fromJson(records[i].toObject()), recorder.samples().at(i));
}

TEST_F(TranslationTimingTest, KeepsAtMost1000Records)
{
    TranslationTimingRecorder recorder(clock, path);
    for (int i = 0; i < TranslationTimingRecorder::maxSamples; ++i)
        recorder.record(QUuid::createUuid(), 1000.0, std::nullopt, 1000.0, true);
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).array().size(), 1000);

    ASSERT_TRUE(QFile::remove(path));
    // Past maxSamples a record is dropped: neither the sample list nor the file changes.
    recorder.record(QUuid::createUuid(), 1000.0, std::nullopt, 1000.0, true);
    EXPECT_FALSE(QFile::exists(path)); // not rewritten any more
    EXPECT_EQ(recorder.samples().size(), 1000);
}

TEST_F(TranslationTimingTest, TheEnvironmentDecidesWhetherToRecord)
{
    // Without the variable the recorder is disabled: first and record keep nothing and create no
    // file.
    qunsetenv("VANTOREL_TIMING_OUTPUT");
    TranslationTimingRecorder off(clock);
    off.first(QUuid::createUuid(), 1000.0);
    off.record(QUuid::createUuid(), 1000.0, std::nullopt, 1000.0, true);
    EXPECT_FALSE(off.enabled());
    EXPECT_TRUE(off.samples().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString previous = QDir::currentPath();
    // The relative path is resolved when the recorder is built: the directory is restored before
    // record runs, yet the file still lands in dir.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    qputenv("VANTOREL_TIMING_OUTPUT", "timing.json"); // relative to the current directory
    TranslationTimingRecorder on(clock);
    qunsetenv("VANTOREL_TIMING_OUTPUT");
    QDir::setCurrent(previous);

    on.record(QUuid::createUuid(), 1000.0, std::nullopt, 1000.0, true);
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).array().size(), 1);
}

} // namespace
