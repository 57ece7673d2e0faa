/*
 * Wraps MonitorCapture for a Qt owner. start() opens the capture on a worker through the
 * replaceable opener; only if its generation ticket is still valid afterwards does goLive() attach
 * callbacks that hop to the tap's thread. stop() advances the generation, so a start still on its
 * worker and any queued callback of an earlier run find themselves stale and do nothing. The
 * permission probe is separate: a throw-away capture on a worker that waits up to probeWait for a
 * non-silent sample.
 */
#include "pipeline/audio/SystemAudioTap.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "foundation/SettleOnce.h"
#include "foundation/WorkerJob.h"
#include "pipeline/audio/AudioTapError.h"

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <qcoro/qcorofuture.h>

SystemAudioTap::SystemAudioTap(bool watchesDevice, QObject* parent)
    : QObject(parent)
    , m_watchesDevice(watchesDevice)
    , m_openCapture([](MonitorCapture::Block block, bool watches) {
        // Turns the unique_ptr into a shared_ptr, the form the worker's result and m_capture
        // share.
        return std::shared_ptr<MonitorCapture>(MonitorCapture::open(std::move(block), watches, startTimeout));
    })
{
}

SystemAudioTap::~SystemAudioTap()
{
    stop();
}

QCoro::Task<> SystemAudioTap::start(IOBlock ioBlock)
{
    if (m_running)
        co_return;
    if (m_pendingStart) {
        // Copied because stop() may reset m_pendingStart during the wait. The waiter is released
        // by settle() whatever the outcome; only the first start rethrows a failure.
        const std::shared_ptr<SettleOnce<void>> pending = m_pendingStart;
        co_await pending->future();
        co_return;
    }

    const Generation::Ticket ticket = m_generation.ticket();
    const auto settled = SettleOnce<void>::make();
    m_pendingStart = settled;
    // The opener and block are moved into the job, so the worker holds nothing of `this`, which
    // may be destroyed before it finishes.
    auto job = [open = m_openCapture, block = std::move(ioBlock), watches = m_watchesDevice]() mutable {
        return open(std::move(block), watches);
    };
    std::shared_ptr<MonitorCapture> capture;
    std::exception_ptr failure;
    try {
        capture = co_await runOnWorker(std::move(job));
    } catch (...) {
        failure = std::current_exception();
    }
    // Settles before the ticket check, so other waiting starts are released even when this one was
    // abandoned.
    settled->settle();
    if (!ticket) {
        // Stopped or destroyed meanwhile: `this` may be gone. What the job
        // opened closes here, without ever calling the block.
        qCInfo(lcAudioTap) << "start abandoned";
        if (capture)
            capture->close();
        co_return;
    }
    // Reached only while the tap still exists; on the abandoned path stop() has already cleared
    // it.
    m_pendingStart.reset();
    if (failure)
        std::rethrow_exception(failure);

    goLive(std::move(capture), ticket.value());
    qCInfo(lcAudioTap) << "tap started" << m_streamDescription->description();
}

void SystemAudioTap::goLive(std::shared_ptr<MonitorCapture> capture, quint64 run)
{
    // The capture calls these on the libpulse thread until stop() closes it
    // (the tap's destructor stops it), and Qt drops calls queued for a
    // destroyed tap; `run` drops those of an earlier run.
    capture->goLive(
        [this, run] {
            QMetaObject::invokeMethod(
                this,
                [this, run] {
                    if (m_running && m_generation.isCurrent(run) && onDefaultDeviceChanged)
                        onDefaultDeviceChanged();
                },
                Qt::QueuedConnection);
        },
        [this, run](int status) {
            // Built on the libpulse thread and captured by value for the queued call.
            const QString text = trAny(QStringLiteral("系统音频捕获中断：%@"), {AudioTapError::describeStatus(status)});
            QMetaObject::invokeMethod(
                this,
                [this, run, text] {
                    if (m_running && m_generation.isCurrent(run) && onInterrupted)
                        onInterrupted(text);
                },
                Qt::QueuedConnection);
        });
    m_streamDescription = capture->format();
    m_capture = std::move(capture);
    m_running = true;
}

void SystemAudioTap::stop()
{
    // Advanced first, so a start that finishes after this sees a stale ticket and closes its own
    // capture.
    m_generation.advance();
    m_pendingStart.reset();
    if (m_capture) // hands on what is queued, joins "audio-tap"
        m_capture->close();
    m_capture.reset();
    m_running = false;
    qCInfo(lcAudioTap) << "tap stopped";
}

bool SystemAudioTap::isInterrupted() const
{
    // False once stop() has dropped the capture.
    return m_capture && m_capture->isInterrupted();
}

// ---------------------------------------------------------------------------
// Permission probe

bool SystemAudioTap::containsSound(const AudioBufferList& buffers)
{
    // Bounded by both the count and kMaxBuffers. Buffers under 4 bytes are skipped, trailing bytes
    // beyond a multiple of 4 are ignored, and NaN or infinite samples never count.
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

SystemAudioTap::PermissionProbe SystemAudioTap::probePermissionBlocking()
{
    std::mutex mutex;
    std::condition_variable heard;
    bool sound = false;
    // Declared after what its block uses, so it is closed first.
    std::unique_ptr<MonitorCapture> capture;
    try {
        capture = MonitorCapture::open(
            [&](const AudioBufferList& buffers, const AudioFormat&) {
                if (!containsSound(buffers))
                    return;
                {
                    std::lock_guard guard(mutex);
                    sound = true;
                }
                heard.notify_one();
            },
            false, startTimeout);
        // No callbacks: a loss during the probe just leaves silence, so the probe ends as
        // unconfirmed.
        capture->goLive(nullptr, nullptr);
    } catch (const AudioTapError& e) {
        qCInfo(lcAudioTap) << "probe could not start:" << e.what();
        return {PermissionEvidence::failed, e.localizedDescription()};
    } catch (const std::exception& e) {
        qCInfo(lcAudioTap) << "probe could not start:" << e.what();
        return {PermissionEvidence::failed, QString::fromUtf8(e.what())};
    }
    bool verified;
    {
        std::unique_lock guard(mutex);
        // The predicate also catches a sound that arrived before the wait began, and ends the wait
        // at the first one.
        verified = heard.wait_for(guard, probeWait, [&] { return sound; });
    }
    // Closes the capture and joins its thread while the mutex and condition variable its block
    // uses still exist.
    capture.reset();
    return {verified ? PermissionEvidence::verified : PermissionEvidence::unconfirmed, QString()};
}

QCoro::Task<SystemAudioTap::PermissionEvidence> SystemAudioTap::probePermission()
{
    const PermissionProbe probe = co_await probePermissionWithReason();
    co_return probe.evidence;
}

QCoro::Task<SystemAudioTap::PermissionProbe> SystemAudioTap::probePermissionWithReason()
{
    // The blocking probe runs on a worker, so the caller's thread never waits on the server.
    return runOnWorker(&SystemAudioTap::probePermissionBlocking);
}
