/*
 * Finds the window that carries the sound. playingProcesses() asks the sound server for the PIDs
 * of playing streams, waiting at most 300 ms. frontWindowFrame() runs those PIDs through
 * SourceWindowChoice over the X11 stacking list and converts the chosen frame to bottom-left
 * coordinates. create() returns the null provider when X11 or an EWMH window manager is missing,
 * so callers always get a provider.
 */
#include "surfaces/panel/SystemAudioSourceWindow.h"

#include "BrimwellKit/ScreenCoordinates.h"
#include "pipeline/audio/PulseConnection.h"
#include "platform/X11Connection.h"
#include "platform/X11WindowList.h"
#include "surfaces/panel/SourceWindowChoice.h"

#include <QCoreApplication>

namespace {
// The main thread waits this long at most for the sound server.
constexpr std::chrono::milliseconds kSoundServerBound{300};
} // namespace

std::unique_ptr<AudioSourceWindow> SystemAudioSourceWindow::create(std::function<double()> referenceHeight)
{
    std::unique_ptr<X11Connection> x11 = X11Connection::open();
    if (!x11 || !X11WindowList::hasEwmhManager(*x11))
        return std::make_unique<NullAudioSourceWindow>();
    // new is used because the constructor is private, where make_unique cannot reach it.
    return std::unique_ptr<AudioSourceWindow>(new SystemAudioSourceWindow(std::move(x11), std::move(referenceHeight)));
}

SystemAudioSourceWindow::SystemAudioSourceWindow(std::unique_ptr<X11Connection> x11,
                                                 std::function<double()> referenceHeight)
    : m_x11(std::move(x11)), m_referenceHeight(std::move(referenceHeight))
{
}

SystemAudioSourceWindow::~SystemAudioSourceWindow() = default;

QList<qint64> SystemAudioSourceWindow::playingProcesses()
{
    PulseConnection pulse;
    // The same bound is applied both as the connection's deadline and as the connect timeout.
    pulse.setDeadline(QDeadlineTimer(kSoundServerBound));
    // A nonzero result means the connection failed, and the answer is then no processes.
    if (pulse.connect(kSoundServerBound) != 0)
        return {};
    // The lock is held for the query below.
    PulseConnection::Locker lock(pulse);
    int error = 0;
    const auto pids = pulse.playingProcessIDs(&error);
    if (!pids)
        return {};
    QList<qint64> result;
    const qint64 self = QCoreApplication::applicationPid();
    for (const qint64 pid : *pids) {
        // The application's own PID is left out, so its own output never becomes a source.
        if (pid != self)
            result.append(pid);
    }
    return result;
}

std::optional<QRectF> SystemAudioSourceWindow::frontWindowFrame(const QList<qint64>& pids)
{
    // The X11 connection may die after creation, so it is checked on every lookup.
    if (pids.isEmpty() || !m_x11->alive())
        return std::nullopt;
    const auto frame = SourceWindowChoice::front(X11WindowList::stackingTopFirst(*m_x11), pids,
                                                 X11WindowList::currentDesktop(*m_x11));
    if (!frame)
        return std::nullopt;
    // referenceHeight is called on each lookup, so a change of screens is picked up.
    return ScreenCoordinates::fromQt(QRectF(*frame), m_referenceHeight());
}
