/*
 * Keeps ids in a list and refuses duplicates on each insertion; takeRecent() takes from the newest
 * end.
 */
#include "pipeline/translation/TranslationRetryQueue.h"

void TranslationRetryQueue::enqueue(const QUuid& id)
{
    if (!pending.contains(id))
        pending.append(id);
}

void TranslationRetryQueue::remove(const QSet<QUuid>& ids)
{
    pending.removeIf([&](const QUuid& id) { return ids.contains(id); });
}

QList<QUuid> TranslationRetryQueue::takeRecent(qsizetype limit)
{
    if (limit <= 0 || pending.isEmpty())
        return {};
    // With five queued and a limit of 2, the last two are taken and three stay.
    const qsizetype from = std::max<qsizetype>(pending.size() - limit, 0);
    QList<QUuid> taken = pending.sliced(from);
    pending.resize(from);
    return taken;
}

void TranslationRetryQueue::requeue(const QList<QUuid>& ids)
{
    for (const QUuid& id : ids)
        enqueue(id);
}
