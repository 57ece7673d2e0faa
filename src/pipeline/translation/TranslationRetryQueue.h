#pragma once
// Ids of chunks whose translation waits (in-flight limit, rate limit, paused
// translation, back-off after a failure), oldest first, without duplicates.
#include <QList>
#include <QSet>
#include <QUuid>

struct TranslationRetryQueue {
    QList<QUuid> pending;

    bool contains(const QUuid& id) const { return pending.contains(id); }
    // Appends `id` unless it is queued already.
    void enqueue(const QUuid& id);
    // Removes every id in `ids`, keeping the order of the rest.
    void remove(const QSet<QUuid>& ids);
    // Removes and returns the newest `limit` ids, oldest of them first.
    QList<QUuid> takeRecent(qsizetype limit);
    // Appends, in order, every id not yet queued.
    void requeue(const QList<QUuid>& ids);
};
