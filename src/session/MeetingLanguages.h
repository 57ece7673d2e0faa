#pragma once
// Meeting languages and their speech models: the write-back handlers of the
// meeting locale, the language list, the target language and automatic
// downloads; the pre-download queue; releasing a removed language's model; and
// the translator warm-up, at most once per 30 s.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"

#include <QString>
#include <QStringList>
#include <memory>

class CaptionState;
class ModelPredownloadQueue;

class MeetingLanguages {
public:
    static constexpr int prewarmIntervalSeconds = 30;

    explicit MeetingLanguages(CaptionState& state);
    ~MeetingLanguages();

    void localeIDAssigned();
    void meetingLocalesAssigned();
    void targetLangAssigned();
    void autoDownloadModelsAssigned();

    // Queues the models of those locales that are neither installed nor queued.
    void predownloadModels(const QStringList& localeIDs);
    void removeMeetingLocale(const QString& localeID);
    void prewarm();
    // The installed set from the model store.
    void refreshInstalledLocales();

    ModelPredownloadQueue& queue() const { return *m_queue; }
    // Completes once the model release started by the last removal has ended.
    QCoro::Task<> releaseFinished() const { return m_release.finished(); }

private:
    QCoro::Task<> releaseUnlessListed(QString localeID, Generation::Ticket ticket);

    CaptionState& m_state;
    std::unique_ptr<ModelPredownloadQueue> m_queue;
    Generation m_releaseGeneration;
    OwnedTask m_release;
};
