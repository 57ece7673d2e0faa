#pragma once
// Bridge for translating a chunk on this machine instead of through the service.
// A worker would consume a stream of jobs and answer each through deliver();
// the application connects no worker, so translate() answers "nothing" at once
// and the caller falls back to the normal translation client.
//
// Main thread only.
#include "foundation/Clock.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LocalTranslator {
public:
    struct Job {
        QUuid id;
        QString text;
    };
    using JobSink = std::function<void(const Job&)>;

    explicit LocalTranslator(Clock& clock = Clock::system());
    ~LocalTranslator();
    LocalTranslator(const LocalTranslator&) = delete;
    LocalTranslator& operator=(const LocalTranslator&) = delete;

    static LocalTranslator& shared();

    // The translation of `text`, or nothing when no worker is connected or none
    // answered within `timeout` seconds.
    QCoro::Task<std::optional<QString>> translate(QString text, double timeout);

    // Connects the producer end of the job stream (a worker's input).
    void connectWorker(JobSink sink) { m_jobs = std::move(sink); }
    // The worker's answer for job `id`; the first answer or time-out wins, later
    // ones are dropped.
    void deliver(const QUuid& id, std::optional<QString> result);

    // Language pair a worker was set up for; nothing sets it yet.
    std::optional<std::pair<QString, QString>> configured;
    // Known to be unavailable on this machine.
    bool unavailable = false;

private:
    struct Waiter {
        std::optional<QString> result;
        std::coroutine_handle<> handle;
        bool done = false;
    };
    struct Wait;
    static QCoro::Task<> expireAfter(std::weak_ptr<LocalTranslator*> self, Clock* clock, QUuid id,
                                     std::chrono::milliseconds delay);

    Clock& m_clock;
    JobSink m_jobs;
    QHash<QUuid, std::shared_ptr<Waiter>> m_pending;
    // Lets a pending time-out notice that the translator is gone.
    std::shared_ptr<LocalTranslator*> m_alive;
};
