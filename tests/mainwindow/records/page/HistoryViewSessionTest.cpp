// The records page over the real session object: "重试" follows what the
// session allows (consent, summaries on, no captions running or starting, the
// record not being summarised), as each of those changes.
#include "mainwindow/records/page/HistoryView.h"
#include "foundation/ui/VTButton.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "summaries/views/MeetingSummaryDetailView.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include "../RecordFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The fixture comes from TempHomeTest, whose tempHome supplies the home folder that the records
// and settings are written under.
class HistoryViewSessionTest : public TempHomeTest {};

TEST_F(HistoryViewSessionTest, RetryFollowsConsentRunningCaptionsAndBusyRecords)
{
    const QString folder = tempHome.home() + QStringLiteral("/records");
    // r.md is the only record and carries a failed summary sidecar, so it is the record previewed
    // and the retry button is shown.
    const MeetingSummaryDocument failed = RecordFolder::saveSidecar(
        RecordFolder::document(MeetingSummaryStatus::failed, true),
        RecordFolder::write(folder, QStringLiteral("r.md"), "r", 1));
    // The page lists the folder named in the stored settings, so that setting must match the
    // folder the session is given.
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), folder);
    // With consent granted, summaries on and a signed-in session, nothing blocks a retry at the
    // start, which the two checks after the preview confirm.
    ScriptedSession session(QJsonObject{
        {QStringLiteral("preferences"),
         QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")},
                     {QStringLiteral("transcriptDir"), folder},
                     {QStringLiteral("meetingSummaryConsent"), QStringLiteral("enabled")},
                     {QStringLiteral("meetingSummaryEnabled"), true}}},
        {QStringLiteral("signedIn"), true}});
    CaptionState& state = session.state();
    HistoryView page(state);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.preview() != nullptr; }));
    VTButton* retry = page.preview()->retryButton();
    ASSERT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());

    // Each case blocks a retry through one condition and then lifts it. Because the button must be
    // enabled again before the next case, a condition left over from one case cannot hide the
    // next.
    const struct {
        const char* change;
        std::function<void()> apply;
        std::function<void()> undo;
    } cases[] = {
        {"consent withdrawn", [&] { state.setSummaryConsent(MeetingSummaryConsent::disabled); },
         [&] { state.setSummaryConsent(MeetingSummaryConsent::enabled); }},
        {"summaries off", [&] { state.setMeetingSummariesEnabled(false); },
         [&] { state.setMeetingSummariesEnabled(true); }},
        {"the record is being summarised", [&] { state.setBusySummaryRecordIDs({failed.recordID}); },
         [&] { state.setBusySummaryRecordIDs({}); }},
        {"captions run", [&] { ASSERT_TRUE(state.start()); QApplication::processEvents(); },
         [&] { state.stop(); ASSERT_TRUE(waitUntil([&] { return !state.running() && !state.starting(); })); }},
    };
    // The captions case runs last; its undo waits until captions are neither running nor starting,
    // since stopping does not finish at once.
    for (const auto& c : cases) {
        c.apply();
        // Only the captions case processes events; in the other cases the button is read straight
        // after the state setter returns.
        EXPECT_FALSE(page.preview()->retryButton()->isEnabled()) << c.change;
        c.undo();
        EXPECT_TRUE(page.preview()->retryButton()->isEnabled()) << "after " << c.change;
    }
}

} // namespace
