// A whole meeting record through the session object, the real summary
// coordinator, client and sidecar store against the loopback stub service,
// on the session's FakeClock: the transcript is written, the summary grows
// while the meeting runs and is finished after the stop, and every translated
// chunk reaches the service exactly once.
#include "summaries/client/MeetingSummaryClient.h"
#include "summaries/coordinator/MeetingSummaryCoordinator.h"
#include "summaries/model/SummaryJSON.h"
#include "summaries/store/MeetingSummaryStore.h"
#include "support/SummaryServiceStub.h"

#include "RecordSession.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {

// The service side of the summaries, built when the session first asks for
// its coordinator.
struct RealSummaries {
    StubServer stub;
    SummaryServiceStub service;
    QNetworkAccessManager network;
    std::unique_ptr<MeetingSummaryClient> client;
    MeetingSummaryStore store;
    std::shared_ptr<MeetingSummaryCoordinator> coordinator;

    RealSummaries() { service.install(stub); }
    ~RealSummaries() { service.stopping = true; }

    CaptionServices::SummaryCoordinatorFactory factory(Clock& clock)
    {
        return [this, &clock](MeetingSummaryCoordinator::OnChange onChange) {
            client = std::make_unique<MeetingSummaryClient>(
                &network, [] { return QStringLiteral("tok-summary"); }, [this] { return stub.baseUrl(); }, clock);
            coordinator = std::make_shared<MeetingSummaryCoordinator>(*client, store, std::move(onChange), clock);
            return std::shared_ptr<MeetingSummaryDriving>(coordinator);
        };
    }
};

TEST(MeetingRecordEndToEndTest, AConsentedSessionLeavesItsTranscriptAndAFinishedSummary)
{
    RealSummaries summaries;
    // The clock lives in the scripted session, so the factory is handed over
    // once the session exists: it is called only on first use.
    std::function<std::shared_ptr<MeetingSummaryDriving>(MeetingSummaryCoordinator::OnChange)> late;
    RecordSession r(true, [&](MeetingSummaryCoordinator::OnChange onChange) { return late(std::move(onChange)); });
    late = summaries.factory(r.clock());

    // The exchange's time limit runs on the fake clock, while the stub answers
    // in real time: the clock stands still while a request is on its way.
    const auto run = [&](double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.2) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !summaries.coordinator || !summaries.coordinator->snapshot().isRequestInFlight; },
                30000));
            r.run(0.2);
        }
    };
    r.start();
    QStringList ids;
    // A 110-character translation every 20 s for four minutes: the first
    // incremental request is due at 180 s.
    for (int i = 0; i < 12; ++i) {
        const QUuid id = r.say(QStringLiteral("Sentence number %1 of the meeting.").arg(i));
        r.translate(id, QString(110, QChar(0x4e00 + i)));
        ids.append(id.toString(QUuid::WithoutBraces).toLower());
        run(20);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summaries.stub.requests("/summarize").empty(); }, 30000))
        << "an incremental request went out while the meeting ran";
    r.say("And the last words, never translated.");
    ids.append(r.state().chunkAt(r.state().chunks().size() - 1).id.toString(QUuid::WithoutBraces).toLower());
    const QString record = *r.state().meetingSummaryRecordID();

    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }, 60000));

    ASSERT_EQ(r.files().size(), 1);
    const QString transcript = QDir(r.dir.path()).filePath(r.files().first());
    EXPECT_EQ(r.state().status(), QStringLiteral("已停止 · 记录已存 %1").arg(r.files().first()));
    EXPECT_TRUE(r.read(transcript).contains("And the last words, never translated."));

    QFile file(QDir(r.dir.path()).filePath(".vantorel-summaries/" + record + ".json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto saved = SummaryJSON::read<MeetingSummaryDocument>(file.readAll());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, MeetingSummaryStatus::finished);
    EXPECT_TRUE(saved->isFinal);
    EXPECT_EQ(saved->transcriptFileName, r.files().first());
    QStringList indexed = saved->sourceIndex.keys();
    indexed.sort();
    QStringList expected = ids;
    expected.sort();
    EXPECT_EQ(indexed, expected);
    EXPECT_EQ(saved->sourceIndex.value(ids.last()).text, "And the last words, never translated.");

    // Each segment went to the service exactly once, in caption order.
    QStringList sent;
    const auto requests = summaries.stub.requests("/summarize");
    EXPECT_GE(requests.size(), 2u);
    for (const StubServer::Request& request : requests) {
        const auto body = SummaryJSON::read<SummarizeRequest>(request.body);
        ASSERT_TRUE(body);
        for (const SummarySourceSegment& segment : body->segments)
            sent.append(segment.id.section(u':', 0, 0));
    }
    EXPECT_EQ(sent, ids);
    EXPECT_EQ(r.state().meetingSummarySnapshot()->state,
              CoordinatorState::finished(qint64(r.runtime().sessionGen.current() - 1)));
    EXPECT_TRUE(r.state().busySummaryRecordIDs().isEmpty());
}

} // namespace
