// A service that answers one chunk with 50 MB of text in 1,000-character
// events, against the session object with the real streaming translator over
// loopback: the main thread keeps its rhythm, memory stays small, the status
// names the failure at once, and the record keeps the chunk without any of
// that text.
#include "session/ports/StreamingChunkTranslator.h"
#include "support/GlibcMalloc.h"
#include "support/StubServer.h"

#include "RecordSession.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr qint64 kRunawayBytes = 50 * 1000 * 1000;
constexpr int kTickMs = 10;
// The bounds say what a person would notice (a main thread stalled for a
// second, a status that comes late, memory that grows with the answer), not
// how fast this machine is: they hold beside a full test run. How fast an
// answer is read is bench/translation_stream's figure.
constexpr qint64 kAllowedLatenessMs = 1000;
constexpr qint64 kAllowedPeakKiB = 300 * 1024;
constexpr qint64 kStatusWithinMs = 10000;
const QString kRunawaySource = QStringLiteral("Then the long answer begins.");
const QString kOverlongStatus = QStringLiteral("翻译失败：译文过长");

// The peak resident memory of this process (KiB), from /proc.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(QStringLiteral("^VmHWM:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// How late a timer on the main thread fires at worst while it runs.
class Rhythm {
public:
    Rhythm()
    {
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, m_since.restart() - kTickMs);
        });
        m_since.start();
        m_timer.start();
    }
    qint64 worstLatenessMs() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
};

class ServiceAddress {
public:
    explicit ServiceAddress(const QString& url) { qputenv("VANTOREL_TEST_SERVICE_URL", url.toUtf8()); }
    ~ServiceAddress() { qunsetenv("VANTOREL_TEST_SERVICE_URL"); }
};

} // namespace

TEST(RunawayTranslationSystemTest, FiftyMegabytesInSmallEventsLeaveTheSessionResponsiveAndTheRecordClean)
{
    // When the service began its first runaway answer: the cap is passed
    // within that answer's first events, so the status is timed from here
    // rather than from the request, whose way to the service is not ours.
    QElapsedTimer testClock;
    testClock.start();
    std::atomic<qint64> answerBeganMs{-1};
    StubServer stub;
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"), [&](const StubServer::Request& request) {
        const QString chunk = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("chunk")).toString();
        if (chunk == kRunawaySource) {
            qint64 none = -1;
            answerBeganMs.compare_exchange_strong(none, testClock.elapsed());
            return StubServer::Script()
                .repeatEvent(StubServer::chatChunk(QString(1000, QLatin1Char('x'))), kRunawayBytes)
                .done();
        }
        return StubServer::chatAnswer({QStringLiteral("译文："), chunk});
    });
    const ServiceAddress address(stub.baseUrl());
    RecordSession r(false, {}, {}, std::make_unique<StreamingChunkTranslator>());
    r.start();

    // Three chunks translated as usual: the record is worth keeping.
    for (const QString& en : {QStringLiteral("Good morning."), QStringLiteral("Thanks for coming."),
                              QStringLiteral("Let us begin.")}) {
        const QUuid id = r.say(en);
        r.state().requestTranslation(id, en);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return r.state().chunkAt(r.state().chunkIndex(id)).translationComplete; }, 10000))
            << en.toStdString();
    }

    const Rhythm rhythm;
    const QUuid runaway = r.say(kRunawaySource);
    const auto attemptRunning = [&] { return r.state().activeTranslationAttempts().contains(runaway); };
    r.state().requestTranslation(runaway, kRunawaySource);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().status() == kOverlongStatus; }, 30000))
        << r.state().status().toStdString();
    ASSERT_GE(answerBeganMs.load(), 0);
    const qint64 statusAfterMs = testClock.elapsed() - answerBeganMs.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !attemptRunning(); }, 10000));
    {
        const CaptionChunk& chunk = r.state().chunkAt(r.state().chunkIndex(runaway));
        EXPECT_FALSE(chunk.translationComplete);
        EXPECT_EQ(chunk.zh, QString()) << "no partial text is kept";
        EXPECT_EQ(chunk.displayTranslation(), QString());
    }

    // The retries with their back-off meet the same answer, and the session
    // runs past 30 s.
    for (int second = 0; second < 40; ++second) {
        r.run(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !attemptRunning(); }, 10000));
    }
    const auto requests = stub.requests(QStringLiteral("/translate"));
    const auto runawayRequests = std::count_if(requests.begin(), requests.end(), [](const StubServer::Request& request) {
        return request.body.contains(kRunawaySource.toUtf8());
    });
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().status().startsWith(QStringLiteral("已停止 · 记录已存")); }, 30000))
        << r.state().status().toStdString();

    const qint64 peakKiB = peakResidentKiB();
    std::fprintf(stderr, "status after %lld ms; worst timer lateness %lld ms; peak resident %lld KiB; %lld requests\n",
                 (long long)statusAfterMs, (long long)rhythm.worstLatenessMs(), (long long)peakKiB,
                 (long long)runawayRequests);
    EXPECT_LE(statusAfterMs, kStatusWithinMs);
    EXPECT_LE(rhythm.worstLatenessMs(), kAllowedLatenessMs);
    if (glibcMallocInUse())
        EXPECT_LT(peakKiB, kAllowedPeakKiB);
    else
        std::fprintf(stderr, "peak memory not checked: %s\n", sanitizerAllocatorReason);
    EXPECT_GE(runawayRequests, 2) << "the failed chunk is retried like any other";

    // The record: the chunk with an empty translation line, and nothing of the runaway text.
    const QString record = r.transcript();
    ASSERT_FALSE(record.isEmpty()) << r.files().join(u',').toStdString();
    EXPECT_FALSE(record.contains(QStringLiteral("xxxxxxxxxx")));
    EXPECT_LT(record.size(), 4096);
    static const QRegularExpression paragraph(QStringLiteral("` ") + QRegularExpression::escape(kRunawaySource)
                                              + QStringLiteral("\\n\\n([^\\n]*)\\n"));
    const QRegularExpressionMatch m = paragraph.match(record);
    ASSERT_TRUE(m.hasMatch()) << record.toStdString();
    EXPECT_EQ(m.captured(1), QString());
    EXPECT_TRUE(record.contains(QStringLiteral("译文：Let us begin."))) << record.toStdString();
}
