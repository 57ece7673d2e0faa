// Meetings through the real client (against the loopback stub service), the
// real sidecar store (under a throw-away home) and the coordinator, on a
// FakeClock: when requests go out, what the sidecar reads, and recovery from
// invalid answers, lost answers and rate limits.
#include "summaries/client/MeetingSummaryClient.h"
#include "summaries/coordinator/MeetingSummaryCoordinator.h"
#include "summaries/store/MeetingSummaryStore.h"

#include "support/SummaryServiceStub.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/StartedTask.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Fixed meeting start; the clock's wall time starts here.
const QDateTime kStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Wires the real client, store and coordinator to a loopback stub and a throw-away home, sharing
// one FakeClock.
class MeetingSummaryEndToEndTest : public ::testing::Test {
protected:
    MeetingSummaryEndToEndTest()
    {
        clock.setWall(kStart);
        // Routes the stub's requests to the scripted service.
        service.install(stub);
    }
    ~MeetingSummaryEndToEndTest() override
    {
        // Opening a held gate at teardown keeps a waiting request from blocking shutdown.
        service.stopping = true;
        if (service.hold)
            service.hold->open();
    }

    QString transcript(const QString& name) const { return home.documents() + QLatin1Char('/') + name; }
    // Reads the sidecar JSON named after the record id inside the hidden summaries folder under
    // folder; nullopt when it cannot be opened.
    std::optional<MeetingSummaryDocument> sidecar(const QString& recordID, const QString& folder) const
    {
        QFile file(folder + QStringLiteral("/.vantorel-summaries/") + recordID + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return SummaryJSON::read<MeetingSummaryDocument>(file.readAll());
    }
    // Moves the clock to `seconds` after the start and ticks.
    void tickAt(double seconds, qint64 g = 1)
    {
        // Advances by the difference from the current clock; callers here pass times at or after
        // it.
        clock.advance(seconds - double(kStart.msecsTo(clock.now())) / 1000.0);
        const QDateTime now = clock.now();
        runTask(coordinator.tick(now, g));
    }
    void finalize(qint64 g, const QString& path)
    {
        runTask(coordinator.finalize({}, path, g));
    }
    // Counts summarize requests the stub has received so far.
    size_t calls() { return stub.requests(QStringLiteral("/summarize")).size(); }

    TempHome home;
    StubServer stub;
    SummaryServiceStub service;
    FakeClock clock;
    QNetworkAccessManager network;
    // The client reads the token and the stub's base URL through callbacks, on the same clock as
    // the coordinator.
    MeetingSummaryClient client{&network, [] { return QStringLiteral("tok"); }, [this] { return stub.baseUrl(); },
                                clock};
    MeetingSummaryStore store;
    // No snapshot callback: these tests read coordinator.snapshot() directly.
    MeetingSummaryCoordinator coordinator{client, store, {}, clock};
};

TEST_F(MeetingSummaryEndToEndTest, ATenMinuteMeetingIsSummarisedWhileItRunsAndAtTheEnd)
{
    const QString recordID = uuid();
    const QString path = transcript(QStringLiteral("meeting.md"));
    coordinator.begin(1, recordID, path, kStart, QStringLiteral("Simplified Chinese"), {QStringLiteral("Alex")});
    QStringList ids;
    std::vector<double> sentAt;
    for (int t = 0; t <= 600; t += 5) {
        // Captions at 0, 20, ..., 180 s total 600 characters by 180 s; the next 300 s add only
        // 900, so time, not size, triggers the second send.
        if (t % 20 == 0) { // a 60-character caption every 20 s
            ids << uuid();
            coordinator.accept({ids.last(), t, QString(60, QChar(0x4e00 + t / 20))}, 1);
        }
        const size_t before = calls();
        tickAt(t);
        if (calls() > before)
            sentAt.push_back(t);
    }
    // The first at 180 s (600 characters waiting), the next 300 s after it.
    EXPECT_EQ(sentAt, (std::vector<double>{180, 480}));
    std::optional<MeetingSummaryDocument> saved = sidecar(recordID, home.documents());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, MeetingSummaryStatus::active);

    // The transcript must exist before finalize, since the saved fingerprint is its sha256.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# meeting\n");
    file.close();
    finalize(1, path);
    saved = sidecar(recordID, home.documents());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, MeetingSummaryStatus::finished);
    EXPECT_TRUE(saved->isFinal);
    EXPECT_EQ(saved->transcriptFileName, QStringLiteral("meeting.md"));
    EXPECT_EQ(saved->sourceFingerprint, MeetingSummaryStore::sha256(path));
    QStringList indexed = saved->sourceIndex.keys();
    ids.sort();
    // Sorted because sourceIndex keys come back ordered.
    EXPECT_EQ(indexed, ids);
    EXPECT_EQ(coordinator.snapshot().state, CoordinatorState::finished(1));
}

TEST_F(MeetingSummaryEndToEndTest, InvalidAnswersFailAndTheRetryFinishesOnceTheServiceIsFixed)
{
    const QString recordID = uuid();
    const QString path = transcript(QStringLiteral("a.md"));
    coordinator.begin(1, recordID, path, kStart, QStringLiteral("Simplified Chinese"), {});
    coordinator.accept({uuid(), 3, QStringLiteral("会议开始")}, 1);
    // Every answer is invalid until reset below.
    service.invalid = true;
    finalize(1, path);
    EXPECT_EQ(coordinator.snapshot().state, CoordinatorState::failed(1, QStringLiteral("invalidResponse")));
    EXPECT_EQ(sidecar(recordID, home.documents())->status, MeetingSummaryStatus::failed);

    service.invalid = false;
    // retryFinal repeats the final pass once the service answers validly.
    runTask(coordinator.retryFinal(path, 1));
    EXPECT_EQ(coordinator.snapshot().state, CoordinatorState::finished(1));
    EXPECT_EQ(sidecar(recordID, home.documents())->status, MeetingSummaryStatus::finished);
}

// A save that fails after the service answered: the service counts that
// request id as completed, so the retry must go out under a new one. Then
// rate limits space the retries out.
TEST_F(MeetingSummaryEndToEndTest, ALostAnswerRecoversUnderANewIDAndRateLimitsSpaceRetriesOut)
{
    const QString recordID = uuid();
    const QString path = transcript(QStringLiteral("a.md"));
    coordinator.begin(1, recordID, path, kStart, QStringLiteral("Simplified Chinese"), {});
    coordinator.accept({uuid(), 3, QString(500, QChar(0x4e2d))}, 1);
    const QString blocker = home.documents() + QStringLiteral("/.vantorel-summaries");
    { // a plain file where the sidecar folder belongs: the save fails
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    tickAt(180);
    EXPECT_EQ(coordinator.snapshot().state.kind, CoordinatorState::Kind::failed);
    ASSERT_TRUE(QFile::remove(blocker));

    // The 5 s backoff ends at 185 s, and the folder can be created now.
    tickAt(185);
    const auto requests = stub.requests(QStringLiteral("/summarize"));
    ASSERT_EQ(requests.size(), 2u);
    // The stub saw two different request id headers for the same segments.
    EXPECT_NE(requests[0].headers.value(QStringLiteral("x-request-id")),
              requests[1].headers.value(QStringLiteral("x-request-id")));
    EXPECT_EQ(coordinator.snapshot().state, CoordinatorState::active(1));
    EXPECT_EQ(sidecar(recordID, home.documents())->status, MeetingSummaryStatus::active);

    // 6000 characters send at 200 s at once.
    coordinator.accept({uuid(), 200, QString(6000, QChar(0x4e8c))}, 1);
    // The next three summarize calls are answered with rate limits.
    service.rateLimited = 3;
    std::vector<double> sentAt;
    for (double t = 200; t <= 260; t += 5) {
        const size_t before = calls();
        tickAt(t);
        if (calls() > before)
            sentAt.push_back(t);
    }
    // 429 at 200, then waits of 5 s and 10 s and 20 s between the attempts.
    EXPECT_EQ(sentAt, (std::vector<double>{200, 205, 215, 235}));
    EXPECT_EQ(coordinator.snapshot().state, CoordinatorState::active(1));
}

TEST_F(MeetingSummaryEndToEndTest, ASecondMeetingBegunDuringTheFirstOnesFinalRequest)
{
    const QString first = uuid();
    const QString second = uuid();
    const QString pathA = transcript(QStringLiteral("a.md"));
    const QString pathB = transcript(QStringLiteral("b.md"));
    coordinator.begin(1, first, pathA, kStart, QStringLiteral("Simplified Chinese"), {});
    coordinator.accept({uuid(), 3, QStringLiteral("第一场")}, 1);
    // The held gate keeps the final request waiting at the stub.
    service.hold = std::make_shared<StubServer::Gate>();
    StartedTask<> pass(coordinator.finalize({}, pathA, 1));
    // Waits until the stub has the final request before beginning the next meeting.
    ASSERT_TRUE(waitUntil([&] { return calls() == 1; }));

    // Generation 2 begins while generation 1's final request is in flight.
    coordinator.begin(2, second, pathB, kStart.addSecs(60), QStringLiteral("Simplified Chinese"), {});
    coordinator.accept({uuid(), 1, QStringLiteral("第二场")}, 2);
    // Releasing lets generation 1's final answer land in its parked entry.
    service.hold->open();
    ASSERT_TRUE(waitUntil([&] { return pass.done(); }));
    EXPECT_EQ(coordinator.snapshot().state, CoordinatorState::active(2));
    finalize(2, pathB);

    EXPECT_EQ(sidecar(first, home.documents())->status, MeetingSummaryStatus::finished);
    EXPECT_EQ(sidecar(second, home.documents())->status, MeetingSummaryStatus::finished);
    // Both meetings finished and nothing stays parked.
    EXPECT_FALSE(coordinator.hasParkedWork(1));
}

} // namespace
