/*
 * push() copies bytes into a gathered chunk, which goes into a bounded drop-oldest queue once it
 * is large enough. run() on the worker pops chunks in order, calls the block outside the lock and
 * returns each chunk's memory to a small pool. One mutex guards the queue, pool, format, gathering
 * state and closing flag. The condition variable wakes the worker after a push hands a chunk on
 * and on finish().
 */
#include "pipeline/audio/AudioTapThread.h"

#include "foundation/Log.h"

#include <utility>
#include <pthread.h>

namespace {

// At most this many emptied chunks keep their memory; any beyond that are freed, so a drained
// burst does not stay allocated.
constexpr std::size_t kMaxPooled = 32;

} // namespace

AudioTapThread::AudioTapThread(Block block) : m_block(std::move(block)) {}

AudioTapThread::~AudioTapThread()
{
    finish();
}

void AudioTapThread::setFormat(const AudioFormat& format)
{
    std::lock_guard guard(m_mutex);
    m_format = format;
}

void AudioTapThread::recycle(Chunk&& chunk)
{
    if (m_pool.size() < kMaxPooled)
        m_pool.push_back(std::move(chunk));
}

void AudioTapThread::setGathering(std::size_t bytes)
{
    std::lock_guard guard(m_mutex);
    m_gatherBytes = bytes;
}

AudioTapThread::Chunk AudioTapThread::reusedChunk()
{
    Chunk chunk;
    if (!m_pool.empty()) {
        chunk = std::move(m_pool.back());
        m_pool.pop_back();
    }
    // clear() keeps a pooled chunk's capacity, so later inserts reuse that memory until a piece
    // outgrows it.
    chunk.clear();
    return chunk;
}

void AudioTapThread::enqueue(Chunk&& chunk)
{
    if (auto evicted = m_queue.push(std::move(chunk))) {
        // The block has fallen far behind; the newest audio is kept.
        if (m_queue.dropped() == 1)
            qCWarning(lcAudioTap) << "audio-tap queue full, dropping the oldest buffers";
        recycle(std::move(*evicted));
    }
}

void AudioTapThread::push(const void* data, std::size_t bytes)
{
    {
        std::lock_guard guard(m_mutex);
        // A capacity of 0 marks a chunk just left empty by std::exchange, so a pooled chunk is
        // taken instead of growing a fresh one.
        if (m_gathered.capacity() == 0)
            m_gathered = reusedChunk();
        const auto* from = static_cast<const std::byte*>(data);
        m_gathered.insert(m_gathered.end(), from, from + bytes);
        if (m_gathered.size() < m_gatherBytes)
            return; // nothing handed on yet: the thread sleeps on
        enqueue(std::exchange(m_gathered, Chunk()));
    }
    // Notifying after the lock is released lets the woken worker take the mutex at once.
    m_wake.notify_one();
}

void AudioTapThread::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { run(); }); // may throw std::system_error
}

void AudioTapThread::finish()
{
    {
        std::lock_guard guard(m_mutex);
        m_closing = true;
        if (!m_gathered.empty())
            enqueue(std::exchange(m_gathered, Chunk()));
        // With no running thread nothing would ever drain the queue, so its buffers are dropped
        // here.
        if (!m_thread.joinable())
            m_queue.clear();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

std::uint64_t AudioTapThread::dropped() const
{
    std::lock_guard guard(m_mutex);
    return m_queue.dropped();
}

void AudioTapThread::run()
{
    pthread_setname_np(pthread_self(), "audio-tap");
    std::unique_lock guard(m_mutex);
    for (;;) {
        // The predicate keeps the worker draining after m_closing is set; pop() yields nothing
        // only once the queue is empty.
        m_wake.wait(guard, [this] { return m_closing || !m_queue.empty(); });
        std::optional<Chunk> chunk = m_queue.pop();
        if (!chunk)
            return; // closing and drained
        // Copied under the lock, since setFormat() may change m_format while the block runs.
        const AudioFormat format = m_format;
        guard.unlock();

        AudioBufferList list;
        list.count = 1;
        list.buffers[0] = {format.channels, chunk->size(), chunk->data()};
        try {
            m_block(list, format);
        } catch (const std::exception& e) {
            qCWarning(lcAudioTap) << "IO block failed:" << e.what();
        }

        // The lock is needed again because recycle() and the next wait touch shared state.
        guard.lock();
        recycle(std::move(*chunk));
    }
}
