#include "pipeline/audio/SystemAudioTap.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "foundation/WorkerJob.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/PulseConnection.h"


#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <pulse/subscribe.h>
#include <system_error>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// The "audio-tap" thread: a queue of copied buffers, handed to the IO block in
// order, one at a time.

class SystemAudioTap::Worker {
public:
    explicit Worker(IOBlock block) : m_block(std::move(block))
    {
        m_thread = std::thread([this] { run(); }); // may throw std::system_error
    }
    ~Worker() { finish(); }

    // libpulse thread, before the first push.
    void setFormat(const AudioFormat& format)
    {
        std::lock_guard guard(m_mutex);
        m_format = format;
    }

    // libpulse thread: copies `bytes` out of the server's buffer.
    void push(const void* data, size_t bytes)
    {
        std::unique_lock guard(m_mutex);
        if (m_queue.size() >= kMaxQueued) {
            // The IO block has fallen far behind; keep the newest audio.
            recycle(std::move(m_queue.front()));
            m_queue.pop_front();
            if (m_dropped++ == 0)
                qCWarning(lcAudioTap) << "audio-tap queue full, dropping the oldest buffers";
        }
        std::vector<std::byte> chunk;
        if (!m_pool.empty()) {
            chunk = std::move(m_pool.back());
            m_pool.pop_back();
        }
        chunk.resize(bytes);
        std::memcpy(chunk.data(), data, bytes);
        m_queue.push_back(std::move(chunk));
        guard.unlock();
        m_wake.notify_one();
    }

    // Owner thread: lets the thread hand on what is queued, then joins it.
    void finish()
    {
        {
            std::lock_guard guard(m_mutex);
            m_closing = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static constexpr size_t kMaxQueued = 1024;
    static constexpr size_t kMaxPooled = 32;

    void recycle(std::vector<std::byte>&& chunk)
    {
        if (m_pool.size() < kMaxPooled)
            m_pool.push_back(std::move(chunk));
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "audio-tap");
        std::unique_lock guard(m_mutex);
        for (;;) {
            m_wake.wait(guard, [this] { return m_closing || !m_queue.empty(); });
            if (m_queue.empty())
                return; // closing and drained
            std::vector<std::byte> chunk = std::move(m_queue.front());
            m_queue.pop_front();
            const AudioFormat format = m_format;
            guard.unlock();

            AudioBufferList list;
            list.count = 1;
            list.buffers[0] = {format.channels, chunk.size(), chunk.data()};
            try {
                m_block(list, format);
            } catch (const std::exception& e) {
                qCWarning(lcAudioTap) << "IO block failed:" << e.what();
            }

            guard.lock();
            recycle(std::move(chunk));
        }
    }

    IOBlock m_block;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<std::byte>> m_queue;
    std::vector<std::vector<std::byte>> m_pool;
    AudioFormat m_format;
    size_t m_dropped = 0;
    bool m_closing = false;
    std::thread m_thread;
};

// ---------------------------------------------------------------------------

namespace {

const char* const kStreamName = "Vantorel-Tap";
constexpr pa_usec_t kFragmentUsec = 20 * PA_USEC_PER_MSEC;

std::optional<AudioFormat> formatOf(const pa_sample_spec& spec)
{
    AudioFormat format;
    format.sampleRate = spec.rate;
    format.channels = spec.channels;
    format.interleaved = true;
    switch (spec.format) {
    case PA_SAMPLE_FLOAT32NE: format.sampleType = SampleType::Float32; break;
    case PA_SAMPLE_S16NE: format.sampleType = SampleType::Int16; break;
    case PA_SAMPLE_S32NE: format.sampleType = SampleType::Int32; break;
    default: return std::nullopt;
    }
    return format.isValid() ? std::optional(format) : std::nullopt;
}

PlainTextError failedStep(const char* key, int status)
{
    return PlainTextError(fillPlaceholders(trAny(QString::fromUtf8(key)), {QString::number(status)}));
}

} // namespace

SystemAudioTap::SystemAudioTap(bool watchesDevice, QObject* parent) : QObject(parent), m_watchesDevice(watchesDevice) {}

SystemAudioTap::~SystemAudioTap()
{
    stop();
}

void SystemAudioTap::start(IOBlock ioBlock)
{
    if (m_running || m_connection)
        return;

    ++m_run;
    auto connection = std::make_unique<PulseConnection>();
    if (const int error = connection->connect(); error != 0)
        throw AudioTapError::permissionOrTapCreation(error);
    m_connection = std::move(connection);

    try {
        startStream(std::move(ioBlock));
    } catch (...) {
        stop();
        throw;
    }
    m_running = true;
    qCInfo(lcAudioTap) << "tap started" << m_streamDescription->description();
}

void SystemAudioTap::startStream(IOBlock ioBlock)
{
    PulseConnection& connection = *m_connection;
    PulseConnection::Locker lock(connection);
    int error = 0;

    const auto sinkName = connection.defaultSinkName(&error);
    if (!sinkName || sinkName->isEmpty())
        throw failedStep("读默认输出设备失败：%@", sinkName ? PA_ERR_NOENTITY : error);
    const auto sink = connection.sinkByName(*sinkName, &error);
    if (!sink)
        throw failedStep("读设备 UID 失败：%@", error);
    if (sink->monitorSource.isEmpty())
        throw failedStep("读设备 UID 失败：%@", 0);
    m_defaultSinkName = *sinkName;

    const pa_sample_spec requested{PA_SAMPLE_FLOAT32NE, uint32_t(requestedSampleRate), uint8_t(requestedChannels)};
    m_stream = pa_stream_new(connection.context(), kStreamName, &requested, nullptr);
    if (!m_stream)
        throw AudioTapError::device(AudioTapError::stepCreateStream, connection.lastError());

    try {
        m_worker = std::make_unique<Worker>(std::move(ioBlock));
    } catch (const std::system_error& e) {
        throw AudioTapError::device(AudioTapError::stepCreateIoThread, e.code().value());
    }

    pa_stream_set_state_callback(m_stream, &SystemAudioTap::streamStateCallback, this);
    pa_stream_set_read_callback(m_stream, &SystemAudioTap::streamReadCallback, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(kFragmentUsec, &requested));
    const QByteArray source = sink->monitorSource.toUtf8();
    // DONT_MOVE: the stream stays on this sink's monitor; a change of the
    // default sink is reported and the owner restarts the tap.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, source.constData(), &attr, flags) < 0)
        throw AudioTapError::device(AudioTapError::stepStartStream, connection.lastError());

    const bool settled = connection.waitFor([this] {
        const auto state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
    });
    if (!settled)
        throw AudioTapError::device(AudioTapError::stepStartStream, PA_ERR_TIMEOUT);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        throw AudioTapError::permissionOrTapCreation(connection.lastError());

    // The state callback gave the worker this format before any audio came.
    const pa_sample_spec* granted = pa_stream_get_sample_spec(m_stream);
    const auto format = granted ? formatOf(*granted) : std::nullopt;
    if (!format)
        throw failedStep("读 tap 音频格式失败：%@", PA_ERR_NOTSUPPORTED);
    m_streamDescription = format;

    pa_context* context = connection.context();
    connection.onStateChanged = [this, context](pa_context_state_t state) {
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            reportInterruption(pa_context_errno(context));
    };
    if (m_watchesDevice) {
        pa_context_set_subscribe_callback(
            connection.context(),
            [](pa_context* c, pa_subscription_event_type_t type, uint32_t, void* self) {
                const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SERVER && kind == PA_SUBSCRIPTION_EVENT_CHANGE)
                    static_cast<SystemAudioTap*>(self)->checkDefaultSink(c);
            },
            this);
        if (pa_operation* op = pa_context_subscribe(connection.context(), PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(op);
    }
    m_interrupted = false;
    m_live = true;
    // A change between reading the default sink above and subscribing sent no
    // event: ask once more (answered after the subscription, once we let go of
    // the loop), so that such a change is reported too.
    if (m_watchesDevice)
        checkDefaultSink(connection.context());
}

// libpulse thread: a server change may be a new default sink; ask which.
void SystemAudioTap::checkDefaultSink(pa_context* context)
{
    pa_operation* op = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* self = static_cast<SystemAudioTap*>(userdata);
            if (!info || !self->m_live)
                return;
            const QString name = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
            if (name == self->m_defaultSinkName)
                return;
            self->m_defaultSinkName = name;
            qCInfo(lcAudioTap) << "default sink changed to" << name;
            QMetaObject::invokeMethod(
                self,
                [self, run = self->m_run] {
                    if (self->m_running && self->m_run == run && self->onDefaultDeviceChanged)
                        self->onDefaultDeviceChanged();
                },
                Qt::QueuedConnection);
        },
        this);
    if (op)
        pa_operation_unref(op);
}

// libpulse thread.
void SystemAudioTap::reportInterruption(int status)
{
    if (!m_live || m_interrupted.exchange(true))
        return;
    const QString text = fillPlaceholders(trAny(QStringLiteral("系统音频捕获中断（错误 %@）")), {QString::number(status)});
    qCWarning(lcAudioTap) << "tap interrupted:" << pa_strerror(status);
    QMetaObject::invokeMethod(
        this,
        [this, text, run = m_run] {
            if (m_running && m_run == run && onInterrupted)
                onInterrupted(text);
        },
        Qt::QueuedConnection);
}

void SystemAudioTap::streamStateCallback(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<SystemAudioTap*>(userdata);
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY && self->m_worker) {
        if (const pa_sample_spec* spec = pa_stream_get_sample_spec(stream)) {
            if (auto format = formatOf(*spec))
                self->m_worker->setFormat(*format);
        }
    }
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        self->reportInterruption(pa_context_errno(pa_stream_get_context(stream)));
    self->m_connection->signal();
}

void SystemAudioTap::streamReadCallback(pa_stream* stream, size_t, void* userdata)
{
    auto* self = static_cast<SystemAudioTap*>(userdata);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) // a hole (data == nullptr) carries no audio
            self->m_worker->push(data, bytes);
        pa_stream_drop(stream);
    }
}

void SystemAudioTap::stop()
{
    m_live = false;
    if (m_connection) {
        {
            PulseConnection::Locker lock(*m_connection);
            m_connection->onStateChanged = nullptr;
            pa_context_set_subscribe_callback(m_connection->context(), nullptr, nullptr);
            if (m_stream) {
                pa_stream_set_state_callback(m_stream, nullptr, nullptr);
                pa_stream_set_read_callback(m_stream, nullptr, nullptr);
                if (pa_stream_get_state(m_stream) == PA_STREAM_READY)
                    pa_stream_disconnect(m_stream);
                pa_stream_unref(m_stream);
                m_stream = nullptr;
            }
        }
        m_connection.reset(); // joins the libpulse thread: nothing more is pushed
    }
    if (m_worker) {
        m_worker->finish();
        m_worker.reset();
    }
    m_running = false;
    m_interrupted = false;
    qCInfo(lcAudioTap) << "tap stopped";
}

// ---------------------------------------------------------------------------
// Permission probe

bool SystemAudioTap::containsSound(const AudioBufferList& buffers)
{
    for (int b = 0; b < buffers.count && b < AudioBufferList::kMaxBuffers; ++b) {
        const AudioBuffer& buffer = buffers.buffers[b];
        if (!buffer.data || buffer.byteSize < 4)
            continue;
        const float* samples = static_cast<const float*>(buffer.data);
        const size_t n = buffer.byteSize / 4;
        for (size_t i = 0; i < n; ++i) {
            if (std::isfinite(samples[i]) && std::fabs(samples[i]) > 1e-6f)
                return true;
        }
    }
    return false;
}

SystemAudioTap::PermissionEvidence SystemAudioTap::probePermissionBlocking()
{
    std::mutex mutex;
    std::condition_variable heard;
    bool sound = false;
    // Declared after what its IO block uses, so it is torn down first.
    SystemAudioTap tap(false);
    try {
        tap.start([&](const AudioBufferList& buffers, const AudioFormat&) {
            if (!containsSound(buffers))
                return;
            {
                std::lock_guard guard(mutex);
                sound = true;
            }
            heard.notify_one();
        });
    } catch (const std::exception& e) {
        qCInfo(lcAudioTap) << "probe could not start:" << e.what();
        tap.stop();
        return PermissionEvidence::failed;
    }
    bool verified;
    {
        std::unique_lock guard(mutex);
        verified = heard.wait_for(guard, probeWait, [&] { return sound; });
    }
    tap.stop();
    return verified ? PermissionEvidence::verified : PermissionEvidence::unconfirmed;
}

QCoro::Task<SystemAudioTap::PermissionEvidence> SystemAudioTap::probePermission()
{
    return runOnWorker(&SystemAudioTap::probePermissionBlocking);
}
