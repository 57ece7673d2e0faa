#include "pipeline/audio/MonitorCapture.h"

#include "foundation/Log.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/PulseConnection.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include <optional>
#include <system_error>

namespace {

const char* const kStreamName = "Vantorel-Tap";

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

uint32_t bytesFor(std::chrono::milliseconds length, const pa_sample_spec& spec)
{
    return uint32_t(pa_usec_to_bytes(pa_usec_t(length.count()) * PA_USEC_PER_MSEC, &spec));
}

} // namespace

MonitorCapture::MonitorCapture(Block block, bool watchesDefaultSink)
    : m_watchesDefaultSink(watchesDefaultSink)
    , m_connection(std::make_unique<PulseConnection>())
    , m_delivery(std::move(block))
{
}

std::unique_ptr<MonitorCapture> MonitorCapture::open(Block block, bool watchesDefaultSink,
                                                     std::chrono::milliseconds timeout)
{
    std::unique_ptr<MonitorCapture> capture(new MonitorCapture(std::move(block), watchesDefaultSink));
    capture->m_connection->setDeadline(QDeadlineTimer(timeout));
    if (const int error = capture->m_connection->connect(); error != 0)
        throw AudioTapError::serverUnreachable(error);
    capture->openStream(); // on a throw, the destructor closes what was opened
    return capture;
}

void MonitorCapture::openStream()
{
    PulseConnection& connection = *m_connection;
    PulseConnection::Locker lock(connection);
    int error = 0;

    const auto sinkName = connection.defaultSinkName(&error);
    if (!sinkName || sinkName->isEmpty())
        throw AudioTapError::step(AudioTapError::stepFindMonitor, sinkName ? PA_ERR_NOENTITY : error);
    const auto sink = connection.sinkByName(*sinkName, &error);
    if (!sink)
        throw AudioTapError::step(AudioTapError::stepFindMonitor, error);
    if (sink->monitorSource.isEmpty())
        throw AudioTapError::step(AudioTapError::stepFindMonitor, PA_ERR_NOENTITY);
    m_defaultSinkName = *sinkName;

    const pa_sample_spec requested{PA_SAMPLE_FLOAT32NE, uint32_t(requestedSampleRate), uint8_t(requestedChannels)};
    m_stream = pa_stream_new(connection.context(), kStreamName, &requested, nullptr);
    if (!m_stream)
        throw AudioTapError::step(AudioTapError::stepStartRecording, connection.lastError());
    pa_stream_set_state_callback(m_stream, &MonitorCapture::streamStateCallback, this);
    pa_stream_set_read_callback(m_stream, &MonitorCapture::streamReadCallback, this);

    // Short fragments with ADJUST_LATENCY: the server sends audio as soon as
    // a fragment is there instead of gathering its default two seconds.
    pa_buffer_attr attr;
    attr.maxlength = bytesFor(serverBuffer, requested);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1); // playback only
    attr.fragsize = bytesFor(fragment, requested);
    const QByteArray source = sink->monitorSource.toUtf8();
    // DONT_MOVE: the stream stays on this sink's monitor; a change of the
    // default sink is reported and the owner restarts the tap.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, source.constData(), &attr, flags) < 0)
        throw AudioTapError::step(AudioTapError::stepStartRecording, connection.lastError());

    const bool settled = connection.waitFor([this] {
        const auto state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
    });
    if (!connection.isReady())
        throw AudioTapError::serverUnreachable(connection.lastError());
    if (!settled)
        throw AudioTapError::step(AudioTapError::stepStartRecording, PA_ERR_TIMEOUT);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        throw AudioTapError::step(AudioTapError::stepStartRecording, connection.lastError());

    // The state callback gave the thread this format before any audio came.
    const pa_sample_spec* granted = pa_stream_get_sample_spec(m_stream);
    const auto format = granted ? formatOf(*granted) : std::nullopt;
    if (!format)
        throw AudioTapError::step(AudioTapError::stepStartRecording, PA_ERR_NOTSUPPORTED);
    m_format = *format;

    if (m_watchesDefaultSink) {
        pa_context_set_subscribe_callback(
            connection.context(),
            [](pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
                const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SERVER && kind == PA_SUBSCRIPTION_EVENT_CHANGE)
                    static_cast<MonitorCapture*>(self)->checkDefaultSink();
            },
            this);
        if (pa_operation* op = pa_context_subscribe(connection.context(), PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(op);
    }
}

void MonitorCapture::goLive(std::function<void()> defaultSinkChanged, std::function<void(int status)> interrupted)
{
    try {
        m_delivery.start();
    } catch (const std::system_error& e) {
        throw AudioTapError::step(AudioTapError::stepStartDelivery, e.code().value(), QString::fromLocal8Bit(e.what()));
    }

    PulseConnection::Locker lock(*m_connection);
    m_defaultSinkChanged = std::move(defaultSinkChanged);
    m_interruptedCallback = std::move(interrupted);
    pa_context* context = m_connection->context();
    m_connection->onStateChanged = [this, context](pa_context_state_t state) {
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            reportInterruption(pa_context_errno(context));
    };
    m_live = true;
    // (The test seam's capture of no server has no stream.)
    if (m_stream && (!m_connection->isReady() || pa_stream_get_state(m_stream) != PA_STREAM_READY)) {
        reportInterruption(m_connection->lastError()); // lost before we went live
        return;
    }
    // Changes since open() sent events that were not reported: ask once more
    // (answered once we let go of the loop), so that such a change counts too.
    if (m_watchesDefaultSink)
        checkDefaultSink();
}

// libpulse thread, or the owner's with the lock held: a server change may be a
// new default sink; ask which.
void MonitorCapture::checkDefaultSink()
{
    pa_operation* op = pa_context_get_server_info(
        m_connection->context(),
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* self = static_cast<MonitorCapture*>(userdata);
            if (!info || !self->m_live)
                return;
            const QString name = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
            if (name == self->m_defaultSinkName)
                return;
            self->m_defaultSinkName = name;
            qCInfo(lcAudioTap) << "default sink changed to" << name;
            if (self->m_defaultSinkChanged)
                self->m_defaultSinkChanged();
        },
        this);
    if (op)
        pa_operation_unref(op);
}

// libpulse thread (or the owner's, lock held).
void MonitorCapture::reportInterruption(int status)
{
    if (!m_live || m_interrupted.exchange(true))
        return;
    qCWarning(lcAudioTap) << "tap interrupted:" << pa_strerror(status);
    if (m_interruptedCallback)
        m_interruptedCallback(status);
}

void MonitorCapture::streamStateCallback(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<MonitorCapture*>(userdata);
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        if (const pa_sample_spec* spec = pa_stream_get_sample_spec(stream)) {
            if (auto format = formatOf(*spec)) {
                self->m_delivery.setFormat(*format);
                // The server may send far shorter pieces than the fragment
                // asked for; the recogniser gets them a fragment at a time.
                self->m_delivery.setGathering(bytesFor(fragment, *spec));
            }
        }
    }
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        self->reportInterruption(pa_context_errno(pa_stream_get_context(stream)));
    self->m_connection->signal();
}

void MonitorCapture::streamReadCallback(pa_stream* stream, size_t, void* userdata)
{
    auto* self = static_cast<MonitorCapture*>(userdata);
    // peek says itself when nothing is left (no data, no bytes); every libpulse
    // call costs a system call of its own (its fork check).
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        if (data) // a hole (data == nullptr) carries no audio
            self->m_delivery.push(data, bytes);
        pa_stream_drop(stream);
    }
}

std::unique_ptr<MonitorCapture> MonitorCapture::unconnected(Block block, AudioFormat format)
{
    std::unique_ptr<MonitorCapture> capture(new MonitorCapture(std::move(block), false));
    capture->m_format = format;
    capture->m_delivery.setFormat(format);
    return capture;
}

void MonitorCapture::reportServerLoss(int status)
{
    if (!m_connection)
        return;
    PulseConnection::Locker lock(*m_connection);
    reportInterruption(status);
}

MonitorCapture::~MonitorCapture()
{
    close();
}

void MonitorCapture::close()
{
    if (!m_connection)
        return;
    {
        // libpulse calls back with this lock held: while it is ours none
        // runs, and none is left to run once it is dropped.
        PulseConnection::Locker lock(*m_connection);
        m_live = false;
        m_connection->onStateChanged = nullptr;
        m_defaultSinkChanged = nullptr;
        m_interruptedCallback = nullptr;
        pa_context_set_subscribe_callback(m_connection->context(), nullptr, nullptr);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
                pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
    }
    m_connection.reset(); // joins the libpulse thread: nothing more is pushed
    m_delivery.finish();
}
