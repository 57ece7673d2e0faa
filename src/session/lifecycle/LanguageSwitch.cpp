/*
 * Changes the transcription locale in a way that depends on the session state, and drives a live
 * switch through an EngineRestart. selectMeetingLanguage() does the synchronous part and then
 * holds runSwitch() in languageSwitchTask under the session generation. runSwitch() applies the
 * new locale only inside the restart's prepare step, once the new engine runs. If the session is
 * still current when the restart completes, it clears switchingMeetingLanguage. A weak pointer to
 * m_alive keeps a finishing coroutine off a destroyed object.
 */
#include "session/lifecycle/LanguageSwitch.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "pipeline/audio/AudioMeter.h"
#include "session/CaptionState.h"
#include "session/chunks/ChunkFlow.h"
#include "session/lifecycle/CaptureRecovery.h"
#include "session/lifecycle/EngineRuns.h"
#include "session/lifecycle/RunningStatus.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/ports/CaptureSource.h"

LanguageSwitch::LanguageSwitch(CaptionState& state, SessionLifecycle& lifecycle, EngineRuns& engineRuns,
                               CaptureRecovery& captureRecovery, ChunkFlow& flow)
    : m_state(state)
    , m_lifecycle(lifecycle)
    , m_engineRuns(engineRuns)
    , m_captureRecovery(captureRecovery)
    , m_flow(flow)
    , m_restart(state, lifecycle)
{
}

LanguageSwitch::~LanguageSwitch()
{
    *m_alive = false;
}

void LanguageSwitch::noteSwitch(const QString& localeID)
{
    CaptionState& s = m_state;
    MeetingLanguageTimeline timeline = s.meetingLanguageTimeline();
    // When the timeline declines the switch, neither the timeline nor the chunk list changes and
    // no save is scheduled.
    if (!timeline.recordSwitch(localeID))
        return;
    s.setMeetingLanguageTimeline(timeline);
    s.appendChunk(CaptionChunk::marker(L10n::tr(QStringLiteral("已切换为%@"), {localeName(localeID)}),
                                       s.clock().now(), s.clock().uptime()));
    if (m_scheduleSave)
        m_scheduleSave();
}

bool LanguageSwitch::selectMeetingLanguage(const QString& localeID)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    if (localeID == s.localeID() || s.starting() || s.switchingMeetingLanguage() || s.resuming())
        return false;

    // Idle: the locale is only stored, with no marker.
    if (!s.running()) {
        s.setLocaleID(localeID);
        if (s.autoDownloadModels())
            s.predownloadModels({localeID});
        return true;
    }
    if (s.paused()) {
        // Takes effect when the session resumes.
        s.setLocaleID(localeID);
        noteSwitch(localeID);
        return true;
    }

    const quint64 generation = rt.sessionGen.current();
    // A pending engine restart or capture recovery would otherwise start on the old locale
    // alongside the switch.
    m_engineRuns.cancelRestart();
    m_captureRecovery.cancel();
    s.setSwitchingMeetingLanguage(true);
    // Advancing the epoch drops any events still arriving from the old engine run.
    const quint64 epoch = rt.engineEpoch.advance().value();
    s.setStatus(L10n::tr(QStringLiteral("正在切换为%@…"), {localeName(localeID)}));

    // Capture stops first so no more audio arrives. The uncut tail then becomes chunks before the
    // engine stops and the running text is cleared.
    s.capture().stop();
    m_flow.cutter().flushPendingTail(true);
    s.transcriber().stop();
    m_flow.text().resetText();
    s.setAudioLevel(0);
    s.setSilentTooLong(false);
    s.setAudioStalled(false);

    rt.languageSwitchTask.hold(generation, runSwitch(generation, epoch, localeID));
    return true;
}

QCoro::Task<> LanguageSwitch::runSwitch(quint64 generation, quint64 epoch, QString localeID)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    const auto sameSession = [&s, generation] { return s.runtime().sessionGen.isCurrent(generation); };
    // The old locale stays in force until the new engine runs.
    const std::optional<EngineRestart::Outcome> outcome = co_await m_restart.run(
        localeID, generation, epoch,
        [&s, sameSession] { return s.running() && sameSession() && s.switchingMeetingLanguage(); },
        [this, &s, localeID] {
            // Runs only once the new engine runs and just before capture starts, so a failed or
            // cancelled switch keeps the old locale and adds no marker.
            s.setLocaleID(localeID);
            noteSwitch(localeID);
            m_flow.text().resetText();
            s.meter().reset();
        });
    if (!outcome || alive.expired())
        co_return;

    // Here both the new engine and capture already run.
    if (outcome->ran) {
        s.setSwitchingMeetingLanguage(false);
        if (s.running() && !s.paused())
            RunningStatus::show(s);
        if (m_scheduleSave)
            m_scheduleSave();
    } else if (outcome->failure && !outcome->cancelled && sameSession()) {
        s.setSwitchingMeetingLanguage(false);
        s.setErrorBanner(CaptionBanner{
            L10n::tr(QStringLiteral("切换会议语言失败：%@"), {SessionLifecycle::describe(outcome->failure)}),
            CaptionBanner::Severity::error, std::nullopt});
        m_lifecycle.stop(L10n::tr(QStringLiteral("切换会议语言失败，字幕已停止")));
    } else if (sameSession()) {
        s.setSwitchingMeetingLanguage(false);
    }
    if (sameSession())
        s.runtime().languageSwitchTask.release(generation);
}
