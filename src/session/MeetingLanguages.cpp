/*
 * Writes the language preferences back to the settings when the session object reports an
 * assignment, runs the pre-download queue for meeting languages, and releases the model of a
 * removed language. The queue's host callbacks read the installed and listed locales from the
 * session object at call time. Each removal takes a new generation ticket and holds its release
 * coroutine in an OwnedTask under that ticket's value, so releaseFinished follows the latest
 * removal.
 */
#include "session/MeetingLanguages.h"

#include "foundation/Clock.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/languages/ModelPredownloadQueue.h"
#include "session/ports/ChunkTranslator.h"
#include "session/ports/SpeechModels.h"
#include "session/preferences/LocaleIdentifier.h"
#include "session/preferences/PreferenceKeys.h"

#include <QJsonArray>

namespace K = PreferenceKeys;

MeetingLanguages::MeetingLanguages(CaptionState& state)
    : m_state(state)
{
    ModelPredownloadQueue::Host host;
    host.state = state.modelStateSink();
    // These lambdas query the session object on every call rather than copying its lists, so the
    // queue always sees the current state.
    host.installedLocales = [&state] { return state.installedModelLocales(); };
    host.isListed = [&state](const QString& localeID) { return state.meetingLocales().contains(localeID); };
    m_queue = std::make_unique<ModelPredownloadQueue>(state.models(), std::move(host));
}

MeetingLanguages::~MeetingLanguages() = default;

void MeetingLanguages::localeIDAssigned()
{
    m_state.settings().setValue(K::locale, m_state.localeID());
}

void MeetingLanguages::meetingLocalesAssigned()
{
    m_state.settings().setValue(K::meetingLocales, QJsonArray::fromStringList(m_state.meetingLocales()));
}

void MeetingLanguages::targetLangAssigned()
{
    m_state.settings().setValue(K::targetLang, m_state.targetLang());
    m_state.translator().setTargetLanguage(m_state.targetLang());
}

void MeetingLanguages::autoDownloadModelsAssigned()
{
    m_state.settings().setValue(K::autoDownloadModels, m_state.autoDownloadModels());
    if (m_state.autoDownloadModels()) {
        // Turning downloads on queues every listed meeting locale; the queue skips those already
        // installed or queued.
        predownloadModels(m_state.meetingLocales());
        return;
    }
    // Switched off: the whole queue goes, and with it every unfinished entry
    // (entries at 1 belong to an engine that is about to finish).
    m_queue->cancelAll();
    // Iterating a local copy keeps removeModelProgressEntry from disturbing the loop.
    const QMap<QString, double> progress = m_state.modelProgress();
    for (auto it = progress.cbegin(); it != progress.cend(); ++it) {
        if (it.value() < 1.0)
            m_state.removeModelProgressEntry(it.key());
    }
}

void MeetingLanguages::predownloadModels(const QStringList& localeIDs)
{
    // While automatic downloads are off nothing is queued, so a removal never restarts downloads.
    if (!m_state.autoDownloadModels())
        return;
    m_queue->enqueue(localeIDs);
}

void MeetingLanguages::removeMeetingLocale(const QString& localeID)
{
    QStringList locales = m_state.meetingLocales();
    locales.removeAll(localeID);
    m_state.setMeetingLocales(locales);
    m_state.removeModelProgressEntry(localeID);
    // One queue, cancelled as a whole; the languages still listed are queued
    // again, so the removed one is never downloaded.
    const bool wasQueued = m_queue->isRunning() || !m_queue->queued().isEmpty();
    m_queue->cancelAll();
    if (wasQueued)
        predownloadModels(locales);
    // Advancing the generation marks any earlier release ticket as outdated.
    const Generation::Ticket ticket = m_releaseGeneration.advance();
    m_release.hold(ticket.value(), releaseUnlessListed(localeID, ticket));
}

QCoro::Task<> MeetingLanguages::releaseUnlessListed(QString localeID, Generation::Ticket ticket)
{
    for (const QString& listed : m_state.meetingLocales()) {
        // A still-listed locale that shares the model keeps it installed, so nothing is released.
        if (LocaleIdentifier::sameModel(listed, localeID)) {
            m_release.release(ticket.value());
            co_return; // still needed
        }
    }
    co_await m_state.models().release(localeID);
    // After the await, an outdated ticket ends the coroutine without refreshing or releasing its
    // hold.
    if (!ticket)
        co_return;
    refreshInstalledLocales();
    m_release.release(ticket.value());
}

void MeetingLanguages::refreshInstalledLocales()
{
    m_state.setInstalledModelLocales(m_state.models().installedLocales());
}

void MeetingLanguages::prewarm()
{
    const QDateTime now = m_state.clock().now();
    const std::optional<QDateTime> last = m_state.lastPrewarm();
    // The *last <= now test means a recorded time later than the clock (clock set back) never
    // blocks; otherwise a warm-up less than 30000 ms after the last one is skipped.
    if (last && *last <= now && last->msecsTo(now) < qint64(prewarmIntervalSeconds) * 1000)
        return;
    // The time is recorded before warm-up, so a warm-up started within the interval is not
    // repeated.
    m_state.setLastPrewarm(now);
    m_state.translator().warmup();
}
