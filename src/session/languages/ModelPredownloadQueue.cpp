/*
 * Queues speech-model downloads by locale and runs them one at a time in a coroutine, publishing
 * progress through the host's model-state sink. enqueue filters the locales, creates their
 * progress entries at 0 and starts a run when no run owns the current generation. run takes
 * locales in order, installs each with a fresh cancellation and then removes its progress entry. A
 * Generation ticket ties each run and each progress report to one period; cancelAll and the
 * destructor advance it, so an earlier run stops after its current wait and late reports are
 * ignored.
 */
#include "session/languages/ModelPredownloadQueue.h"

#include "session/preferences/LocaleIdentifier.h"

#include <QPointer>
#include <QThread>
#include <algorithm>

ModelPredownloadQueue::ModelPredownloadQueue(SpeechModels& models, Host host, QObject* parent)
    : QObject(parent)
    , m_models(models)
    , m_host(std::move(host))
{
}

ModelPredownloadQueue::~ModelPredownloadQueue()
{
    m_generation.advance(); // the running download ends without touching this queue
    // The same cancellation object was handed to the install call, so cancelling reaches the
    // download in progress.
    if (m_cancellation)
        m_cancellation->cancel();
}

QStringList ModelPredownloadQueue::enqueue(const QStringList& localeIDs)
{
    // Without a host query, nothing counts as installed.
    const QSet<QString> installed = m_host.installedLocales ? m_host.installedLocales() : QSet<QString>();
    QStringList added;
    for (const QString& localeID : localeIDs) {
        const QString key = LocaleIdentifier::modelKey(localeID);
        // Skips locales with no model key, installed ones, and repeats within this call. The
        // installed check uses the model key; the repeat check uses the id as given.
        if (key.isEmpty() || installed.contains(key) || added.contains(localeID))
            continue;
        // A progress entry marks a locale that is already queued or downloading, so two enqueue
        // calls queue it once.
        if (m_host.state.hasProgress && m_host.state.hasProgress(localeID))
            continue;
        added.append(localeID);
    }
    for (const QString& localeID : added) {
        // Recorded only when the locale is listed now, so run can skip it if it is removed from
        // the list before its turn.
        if (m_host.isListed && m_host.isListed(localeID))
            m_listedWhenQueued.insert(localeID);
        if (m_host.state.setProgress)
            m_host.state.setProgress(localeID, 0.0);
        m_progressLocales.insert(localeID);
    }
    m_queue.append(added);
    // A cancelled run may still wait for its aborted download; it ends at its
    // next check without touching the queue, so a new run takes over.
    if (!added.isEmpty() && (!m_task.isRunning() || m_task.owner() != m_generation.current())) {
        const Generation::Ticket ticket = m_generation.advance();
        // The task is held under the new ticket's value, which run passes to release when it ends.
        m_task.hold(ticket.value(), run(ticket));
    }
    return added;
}

void ModelPredownloadQueue::cancelAll()
{
    // Advancing first makes the running coroutine's ticket stale before its state is cleared.
    m_generation.advance();
    if (m_cancellation)
        m_cancellation->cancel();
    m_queue.clear();
    m_listedWhenQueued.clear();
    m_current.clear();
    // Removes only the progress entries this queue created.
    for (const QString& localeID : std::as_const(m_progressLocales)) {
        if (m_host.state.removeProgress)
            m_host.state.removeProgress(localeID);
    }
    m_progressLocales.clear();
}

void ModelPredownloadQueue::report(const Generation::Ticket& ticket, const QString& localeID, double fraction)
{
    // A report is dropped when its ticket is stale, its locale is no longer the one downloading,
    // or its progress entry is gone.
    if (!ticket || m_current != localeID || !m_host.state.hasProgress || !m_host.state.hasProgress(localeID))
        return;
    if (m_host.state.setProgress)
        m_host.state.setProgress(localeID, std::min(fraction, maxShownProgress));
}

QCoro::Task<> ModelPredownloadQueue::run(Generation::Ticket ticket)
{
    // The coroutine may outlive this object: after every wait it goes on only
    // while its ticket is current, and the destructor makes it stale.
    const auto removeEntry = [this](const QString& localeID) {
        m_progressLocales.remove(localeID);
        if (m_host.state.removeProgress)
            m_host.state.removeProgress(localeID);
    };
    // The loop ends when the ticket goes stale (for example after cancelAll) or the queue is
    // empty.
    while (ticket && !m_queue.isEmpty()) {
        const QString localeID = m_queue.takeFirst();
        const bool wasListed = m_listedWhenQueued.remove(localeID);
        // Skipped when the locale was listed at enqueue time and is no longer listed now.
        if (wasListed && !m_host.isListed(localeID)) {
            removeEntry(localeID);
            continue;
        }
        m_current = localeID;
        m_cancellation = std::make_shared<ModelStore::Cancellation>();
        // The QPointer lets the progress callback find out whether the queue still exists,
        // whichever thread it runs on.
        QPointer<ModelPredownloadQueue> self(this);
        auto onProgress = [self, ticket, localeID](double fraction) {
            if (!self)
                return;
            // Progress from another thread is posted to this object's thread as a queued call,
            // which checks the pointer again before reporting.
            if (QThread::currentThread() == self->thread()) {
                self->report(ticket, localeID, fraction);
                return;
            }
            QMetaObject::invokeMethod(
                self.data(), [self, ticket, localeID, fraction] {
                    if (self)
                        self->report(ticket, localeID, fraction);
                },
                Qt::QueuedConnection);
        };
        const SpeechModels::InstallOutcome outcome =
            co_await m_models.install(localeID, std::move(onProgress), m_cancellation);
        // After the await, a stale ticket means this object may be gone, so nothing is touched,
        // not even m_task.
        if (!ticket)
            co_return; // cancelled as a whole, or the queue is gone
        m_current.clear();
        m_cancellation.reset();
        // The installed set is published again only after Installed or NothingToInstall. Any other
        // outcome only drops the locale's entry.
        if (outcome == SpeechModels::InstallOutcome::Installed
            || outcome == SpeechModels::InstallOutcome::NothingToInstall) {
            if (m_host.state.setInstalledLocales)
                m_host.state.setInstalledLocales(m_models.installedLocales());
        }
        removeEntry(localeID);
    }
    // Releases the hold taken under this run's ticket value.
    m_task.release(ticket.value());
}
