#pragma once
// The "audio-tap" thread: captured buffers, copied out of the sound server's
// buffer, are handed to a block one at a time and in order.
//
// Buffers pushed before start() wait in the queue, so audio that arrives while
// the capture is still being set up is kept; a thread that never starts never
// calls the block. When the block falls far behind, the oldest buffers are
// dropped (their memory is reused).
//
// With a gathering size set, pushed pieces are joined until at least that many
// bytes are there and handed on as one buffer: the sound server may send a
// few milliseconds at a time, and waking this thread (and the recogniser
// behind it) for each piece costs more than the piece. finish() hands on what
// was gathered so far.
#include "pipeline/audio/AudioFormat.h"
#include "foundation/DropOldestQueue.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class AudioTapThread {
public:
    using Block = std::function<void(const AudioBufferList& buffers, const AudioFormat& format)>;

    static constexpr std::size_t maxQueued = 1024;

    explicit AudioTapThread(Block block);
    ~AudioTapThread(); // finish()
    AudioTapThread(const AudioTapThread&) = delete;
    AudioTapThread& operator=(const AudioTapThread&) = delete;

    // Any thread; the format of the buffers pushed from now on.
    void setFormat(const AudioFormat& format);
    // Any thread: pieces pushed from now on are joined into buffers of at
    // least `bytes` (0, the default: each piece is a buffer of its own).
    void setGathering(std::size_t bytes);
    // Any thread: copies `bytes` from `data` into the queue.
    void push(const void* data, std::size_t bytes);

    // Owner's thread: starts handing the queue on. Throws std::system_error
    // when the thread cannot be made.
    void start();
    // Owner's thread: once started, hands on every buffer already queued, then
    // joins the thread; the block is never called after this returns. Queued
    // buffers of a thread that never started are dropped. Safe to call twice.
    void finish();

    bool isStarted() const { return m_thread.joinable(); }
    // Buffers dropped because the queue was full.
    std::uint64_t dropped() const;

private:
    using Chunk = std::vector<std::byte>;

    void run();
    Chunk reusedChunk();          // lock held
    void enqueue(Chunk&& chunk);  // lock held
    void recycle(Chunk&& chunk); // lock held

    Block m_block;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    DropOldestQueue<Chunk> m_queue{maxQueued};
    std::vector<Chunk> m_pool; // emptied chunks whose memory is reused
    AudioFormat m_format;
    std::size_t m_gatherBytes = 0;
    Chunk m_gathered; // pieces joined so far, not yet queued
    bool m_closing = false;
    std::thread m_thread;
};
