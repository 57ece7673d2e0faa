#pragma once
// Downloads the speech models of the meeting languages ahead of the sessions
// that use them: one queue, one locale at a time, in the order they were
// queued, with the progress of each published as the session's model state.
//
// The queue is cancelled as a whole (switching automatic downloads off,
// removing a meeting language): the running download is aborted and every
// queued locale dropped. A locale that was a meeting language when queued and
// no longer is when its turn comes is skipped, never downloaded.
//
// Main thread only.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"
#include "pipeline/speech/ModelStateSink.h"
#include "session/ports/SpeechModels.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ModelPredownloadQueue : public QObject {
    Q_OBJECT
public:
    // A download shows at most this fraction until its locale is finished.
    static constexpr double maxShownProgress = 0.99;

    struct Host {
        // The session's published model state (progress keyed by the locale as
        // given, the installed set normalised).
        ModelStateSink state;
        std::function<QSet<QString>()> installedLocales;
        // Whether the locale is one of the meeting languages. A locale that was
        // one when queued and is not when its turn comes is skipped.
        std::function<bool(const QString& localeID)> isListed;
    };

    ModelPredownloadQueue(SpeechModels& models, Host host, QObject* parent = nullptr);
    ~ModelPredownloadQueue() override;

    // Queues, in order, each locale whose model is neither installed nor
    // already queued or downloading (it has no progress entry), with progress 0.
    // Returns the locales queued.
    QStringList enqueue(const QStringList& localeIDs);
    // Aborts the running download and drops every queued locale. Progress
    // entries below 1 are removed; entries at 1 (the engine's) stay.
    void cancelAll();

    bool isRunning() const { return m_task.isRunning(); }
    QStringList queued() const { return m_queue; }
    // The locale downloading now; empty when none.
    QString current() const { return m_current; }

private:
    QCoro::Task<> run(Generation::Ticket ticket);
    void report(const Generation::Ticket& ticket, const QString& localeID, double fraction);

    SpeechModels& m_models;
    Host m_host;
    QStringList m_queue;
    QString m_current;
    QSet<QString> m_progressLocales; // entries this queue created and has not removed
    QSet<QString> m_listedWhenQueued; // queued locales that were meeting languages then
    std::shared_ptr<ModelStore::Cancellation> m_cancellation;
    Generation m_generation;
    OwnedTask m_task;
};
