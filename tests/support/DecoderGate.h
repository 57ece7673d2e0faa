#pragma once
// Holds a transcription engine's decoder between batches (hand pass() to
// TranscribeEngine::Options::beforeBatch): while the gate is held the worker
// waits before it takes more audio, so the input queue overflows as it does
// when the machine is too busy for the decoder. Shared with the worker, which
// may outlive the test's own reference.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class DecoderGate : public std::enable_shared_from_this<DecoderGate> {
public:
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // The worker: returns once the gate is open.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_held; });
    }
    std::function<void()> passer()
    {
        return [gate = shared_from_this()] { gate->pass(); };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
};
