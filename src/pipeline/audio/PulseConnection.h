#pragma once
// One client connection to the sound server (PulseAudio, or PipeWire's
// PulseAudio layer) on its own libpulse threaded main loop.
//
// libpulse calls back on the loop's thread with the loop lock held. Code on
// other threads takes the lock (Locker) before touching the context or a
// stream, and waits for answers with waitFor(), which releases the lock while
// it sleeps. Every callback that a wait depends on must call signal().
// Never wait inside a libpulse callback.
#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/thread-mainloop.h>
#include <vector>

class PulseConnection {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    struct SinkInfo {
        uint32_t index = 0;
        QString name;
        QString description;
        QString monitorSource;
        pa_sample_spec sampleSpec{};
    };

    // Creates and starts the loop; connect() makes the connection.
    PulseConnection();
    // Disconnects and stops the loop thread. Call without holding the lock.
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects as the client "Vantorel" to the server libpulse finds (PULSE_SERVER,
    // the user's runtime folder, ...). Never spawns a server. Returns 0 or a
    // libpulse error code (PA_ERR_*). Call without holding the lock.
    int connect(std::chrono::milliseconds timeout = defaultTimeout);

    pa_threaded_mainloop* loop() const { return m_loop; }
    pa_context* context() const { return m_context; }
    bool isReady() const; // lock held
    int lastError() const; // lock held; PA_ERR_UNKNOWN when nothing better is known

    class Locker {
    public:
        explicit Locker(const PulseConnection& c) : m_loop(c.m_loop) { pa_threaded_mainloop_lock(m_loop); }
        ~Locker() { pa_threaded_mainloop_unlock(m_loop); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    // Every later wait (connect() included) ends by `deadline` at the latest,
    // so that a series of steps shares one time limit. Call before connect().
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }

    // Lock held. Sleeps until `done()` is true, the context fails, `timeout`
    // passes or the deadline does. Returns done().
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = defaultTimeout);
    // Wakes waitFor(); for callbacks.
    void signal() const { pa_threaded_mainloop_signal(m_loop, 0); }

    // Lock held. Runs a libpulse operation to its end; false on failure or timeout
    // (the operation is then cancelled) with *error set, PA_ERR_TIMEOUT for a
    // timeout. Takes ownership of `op`.
    bool await(pa_operation* op, int* error, std::chrono::milliseconds timeout = defaultTimeout);

    // Lock held. Queries; std::nullopt on failure with *error set.
    std::optional<QString> defaultSinkName(int* error);
    std::optional<std::vector<SinkInfo>> sinks(int* error);
    std::optional<SinkInfo> sinkByName(const QString& name, int* error);
    // The processes whose streams play now: uncorked sink inputs with an
    // "application.process.id" above 0, in the server's order, each once.
    std::optional<std::vector<qint64>> playingProcessIDs(int* error);

    // Called on the loop thread, lock held, at every change of the context's
    // state (after waiters were woken). Set before connect().
    std::function<void(pa_context_state_t)> onStateChanged;

private:
    static void stateCallback(pa_context* c, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
};
