// The records page over a real session and summary coordinator: "重试" on a
// failed summary sends the stored segments to a loopback summarize service,
// and the page reloads to show the finished summary.
#include "mainwindow/records/page/HistoryView.h"
#include "foundation/ui/VTButton.h"
#include "platform/SettingsStore.h"
#include "summaries/client/MeetingSummaryClient.h"
#include "summaries/coordinator/MeetingSummaryCoordinator.h"
#include "summaries/store/MeetingSummaryStore.h"
#include "summaries/views/MeetingSummaryDetailView.h"
#include "summaries/views/PlainTextLabel.h"
#include "support/ScriptedSession.h"
#include "support/StubServer.h"
#include "support/SummaryServiceStub.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include "../RecordFolder.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The service's coordinator with its client and store, as the session keeps them.
struct LoopbackSummaries {
    LoopbackSummaries(const QString& baseUrl, MeetingSummaryCoordinator::OnChange onChange)
        : client(&network, [] { return QStringLiteral("scripted-session-token"); }, [baseUrl] { return baseUrl; })
        , coordinator(client, store, std::move(onChange))
    {
    }
    QNetworkAccessManager network;
    MeetingSummaryClient client;
    MeetingSummaryStore store;
    MeetingSummaryCoordinator coordinator;
};

TEST(HistoryViewRetrySystemTest, RetryOfAFailedSummaryShowsTheFinishedSummary)
{
    TempHome home;
    StubServer stub;
    SummaryServiceStub service;
    service.install(stub);
    const QString folder = home.home() + QStringLiteral("/records");

    MeetingSummaryDocument failed = RecordFolder::document(MeetingSummaryStatus::failed, false);
    failed.sourceIndex.insert(QStringLiteral("seg-1"),
                              SummarySourceSegment{QStringLiteral("seg-1"), 12, QStringLiteral("我们决定下周发布。")});
    failed.sourceIndex.insert(QStringLiteral("seg-2"),
                              SummarySourceSegment{QStringLiteral("seg-2"), 40, QStringLiteral("测试由李雷负责。")});
    const QString transcript = RecordFolder::write(folder, QStringLiteral("周会.md"), "# 周会\n", 5);
    failed = RecordFolder::saveSidecar(failed, transcript);

    const QJsonObject script{
        {QStringLiteral("preferences"),
         QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")},
                     {QStringLiteral("transcriptDir"), folder},
                     {QStringLiteral("targetLang"), QStringLiteral("Simplified Chinese")},
                     {QStringLiteral("meetingSummaryConsent"), QStringLiteral("enabled")},
                     {QStringLiteral("meetingSummaryEnabled"), true}}},
        {QStringLiteral("signedIn"), true}};
    const QString base = stub.baseUrl();
    ScriptedSession session(script, std::nullopt, [base](MeetingSummaryCoordinator::OnChange onChange) {
        auto parts = std::make_shared<LoopbackSummaries>(base, std::move(onChange));
        return std::shared_ptr<MeetingSummaryDriving>(parts, &parts->coordinator);
    });

    // The page lists the folder of the stored settings, as the session writes there.
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), folder);
    HistoryView page(session.state());
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.preview() != nullptr; }));
    MeetingSummaryDetailView* preview = page.preview();
    EXPECT_EQ(preview->statusLabel()->text(), QStringLiteral("总结暂时不可用"));
    ASSERT_TRUE(preview->retryButton()->isVisible());
    ASSERT_TRUE(preview->retryButton()->isEnabled());

    QTest::mouseClick(preview->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return page.preview() && page.preview()->statusLabel()->text() == QStringLiteral("会议总结");
    }));
    EXPECT_EQ(stub.requests(QStringLiteral("/summarize")).size(), 1u);
    // The page reads the sidecar again once it is saved: the stored summary is
    // the finished one, which is not offered for a re-run.
    EXPECT_TRUE(waitUntil([&] { return !page.model().retryableSummaryPaths().contains(transcript); }));
    const auto stored = page.model().summaries().value(transcript);
    EXPECT_EQ(stored.status, MeetingSummaryStatus::finished);
    EXPECT_FALSE(page.model().retryableSummaryPaths().contains(transcript));
    EXPECT_FALSE(page.preview()->retryButton()->isVisible());
    EXPECT_EQ(page.preview()->sectionTitles().value(0), QStringLiteral("概览"));
}

} // namespace
