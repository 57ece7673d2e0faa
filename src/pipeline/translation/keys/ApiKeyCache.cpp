#include "pipeline/translation/keys/ApiKeyCache.h"

#include "foundation/WorkerJob.h"

#include <QCoreApplication>
#include <QThreadPool>

struct ApiKeyCache::State {
    struct Waiter {
        quint64 generation;
        QPointer<QObject> context;
        std::function<void(const QString&)> ready;
    };
    Source source;
    std::optional<QString> key;
    quint64 generation = 0; // moves on at each forget
    bool reading = false;
    std::vector<Waiter> waiting;

    static QCoro::Task<> read(std::shared_ptr<State> state);
};

// Reads until every waiter got a key read after its own request started. The
// state is held here, so the owner may go while a read runs.
QCoro::Task<> ApiKeyCache::State::read(std::shared_ptr<State> state)
{
    state->reading = true;
    while (!state->waiting.empty()) {
        const quint64 generation = state->generation;
        auto job = [source = state->source] { return source ? source().trimmed() : QString(); };
        QString key;
        try {
            key = co_await runOnWorker(std::move(job), ApiKeyCache::pool());
        } catch (...) {
            key.clear(); // a source that throws has no key to give
        }
        if (generation == state->generation && !key.isEmpty())
            state->key = key;

        std::vector<Waiter> answered;
        std::vector<Waiter> later;
        for (Waiter& waiter : state->waiting) {
            if (!waiter.context)
                continue;
            (waiter.generation == generation ? answered : later).push_back(std::move(waiter));
        }
        state->waiting = std::move(later);
        for (Waiter& waiter : answered)
            if (waiter.context) // an earlier callback may have ended it
                waiter.ready(key);
    }
    state->reading = false;
}

ApiKeyCache::ApiKeyCache(Source source)
    : m_state(std::make_shared<State>())
{
    m_state->source = std::move(source);
}

ApiKeyCache::~ApiKeyCache() = default;

void ApiKeyCache::setSource(Source source)
{
    m_state->source = std::move(source);
    forget();
}

void ApiKeyCache::forget()
{
    m_state->key.reset();
    ++m_state->generation;
}

void ApiKeyCache::withKey(QObject* context, std::function<void(const QString& key)> ready)
{
    if (m_state->key) {
        const QString key = *m_state->key;
        ready(key);
        return;
    }
    m_state->waiting.push_back({m_state->generation, context, std::move(ready)});
    if (!m_state->reading)
        State::read(m_state);
}

QThreadPool* ApiKeyCache::pool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return pool;
}
