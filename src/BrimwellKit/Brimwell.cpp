/*
 * Presents a panel window on one screen in three states, Hidden, Compact and Expanded, and moves
 * between them in timed steps that wait on the injected sleep service. expand and compact go
 * through present, which either converts an open window on the same screen in place through
 * runConversion or builds a new window and fades it in. hide goes through startHide, which hands a
 * shared PendingClose to runClose so that a later present can cancel the fade and teardown.
 * m_operationSerial rises with each present and each hide that goes ahead, so a coroutine waking
 * from a sleep can tell whether a later operation has taken over. Client widgets stay hidden on
 * the shelf widget until shown, and screen changes rebuild the window on the screen chosen by
 * ScreenRetentionPolicy.
 */
#include "BrimwellKit/Brimwell.h"

#include "BrimwellKit/CompletionLatch.h"
#include "BrimwellKit/HapticPerformer.h"
#include "BrimwellKit/ScreenGeometry.h"
#include "BrimwellKit/ScreenInfoSource.h"
#include "BrimwellKit/ScreenRetentionPolicy.h"

#include <QPointer>
#include <QWidget>

using namespace std::chrono_literals;

namespace {
// kSettle is how long present waits before it returns, kClosePause is the pause before a
// conversion or close goes on, kFade is both the opacity animation length and the wait for it, and
// kHoverRetry is the retry interval while a hover blocks hiding.
constexpr auto kSettle = 400ms;
constexpr auto kClosePause = 250ms;
constexpr auto kFade = 150ms;
constexpr auto kHoverRetry = 100ms;
}

// Shared by startHide and its runClose coroutine: runClose checks cancelled after each await, and
// cancelPendingClose sets it and runs onCancelled.
struct Brimwell::PendingClose {
    bool cancelled = false;
    std::function<void()> onCancelled;
};

Brimwell::Brimwell(BrimwellHoverBehavior hover, BrimwellStyle style, WidgetFactory expanded,
                   WidgetFactory compactLeading, WidgetFactory compactTrailing, BrimwellServices services,
                   QObject* parent)
    : QObject(parent)
    , m_services(services.completed())
    , m_style(style)
    , m_hover(hover)
    , m_shelf(std::make_unique<QWidget>())
    , m_stateAnimation(effectiveClosingAnimation())
{
    // A missing factory, or one that returns null, yields an empty QWidget, so the three content
    // pointers are never null; the shelf parent owns them while they are hidden.
    auto take = [this](const WidgetFactory& make) {
        QWidget* w = make ? make() : nullptr;
        if (!w)
            w = new QWidget;
        w->setParent(m_shelf.get());
        w->hide();
        return w;
    };
    m_expanded = take(expanded);
    m_leading = take(compactLeading);
    m_trailing = take(compactTrailing);
    connect(m_services.screens, &ScreenInfoSource::parametersChanged, this, &Brimwell::onScreenParametersChanged);
}

// Without compact factories both compact sides are disabled, so compact() hides the panel instead
// of showing an empty compact state.
Brimwell::Brimwell(BrimwellHoverBehavior hover, BrimwellStyle style, WidgetFactory expanded, BrimwellServices services,
                   QObject* parent)
    : Brimwell(hover, style, std::move(expanded), nullptr, nullptr, std::move(services), parent)
{
    setDisableCompactLeading(true);
    setDisableCompactTrailing(true);
}

Brimwell::~Brimwell()
{
    // The panel hands the client widgets back to the shelf as it goes.
    m_window.reset();
}

BrimwellStyle Brimwell::effectiveStyle(const ScreenInfo& screen) const
{
    return m_style.resolved(ScreenGeometry::hasNotch(screen));
}

SpringCurve Brimwell::effectiveOpeningAnimation() const
{
    // The default looks at the configured style: automatic gets the floating damping.
    return transitionConfiguration.openingAnimation.value_or(SpringCurve(0.4, m_style.isNotch() ? 0.7 : 0.85));
}

SpringCurve Brimwell::effectiveClosingAnimation() const
{
    return transitionConfiguration.closingAnimation.value_or(SpringCurve(0.4, 1.0));
}

SpringCurve Brimwell::effectiveConversionAnimation() const
{
    return transitionConfiguration.conversionAnimation.value_or(SpringCurve(0.4, 0.85));
}

void Brimwell::setDisableCompactLeading(bool disabled)
{
    // The signal fires only on a real change, so setting the same value twice emits once.
    if (m_disableLeading == disabled)
        return;
    m_disableLeading = disabled;
    Q_EMIT disableCompactLeadingChanged(disabled);
}

void Brimwell::setDisableCompactTrailing(bool disabled)
{
    if (m_disableTrailing == disabled)
        return;
    m_disableTrailing = disabled;
    Q_EMIT disableCompactTrailingChanged(disabled);
}

void Brimwell::shelve(QWidget* content)
{
    if (!content)
        return;
    content->hide();
    content->setParent(m_shelf.get());
}

void Brimwell::setState(BrimwellState state, const SpringCurve& animation)
{
    // The curve is stored even when the state is unchanged, so the next change uses it, but
    // stateChanged fires only on a real change.
    m_stateAnimation = animation;
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

QCoro::Task<> Brimwell::expand(ScreenInfo screen)
{
    co_await expand(std::move(screen), transitionConfiguration.skipIntermediateHides);
}

QCoro::Task<> Brimwell::compact(ScreenInfo screen)
{
    co_await compact(std::move(screen), transitionConfiguration.skipIntermediateHides);
}

QCoro::Task<> Brimwell::expand(ScreenInfo screen, bool skipHide)
{
    // Expand is skipped only for the same screen id, while compact below is skipped whatever the
    // screen.
    if (m_state == BrimwellState::Expanded && m_targetScreenID == screen.id)
        co_return;
    co_await present(BrimwellState::Expanded, std::move(screen), skipHide);
}

QCoro::Task<> Brimwell::compact(ScreenInfo screen, bool skipHide)
{
    if (m_state == BrimwellState::Compact)
        co_return;
    // A floating style or two disabled sides leave nothing to show in compact, so it hides
    // instead.
    if (effectiveStyle(screen).isFloating() || (m_disableLeading && m_disableTrailing)) {
        co_await hide();
        co_return;
    }
    co_await present(BrimwellState::Compact, std::move(screen), skipHide);
}

QCoro::Task<> Brimwell::present(BrimwellState target, ScreenInfo screen, bool skipHide)
{
    // Cancelling first means a present during a close's pause or fade stops runClose from tearing
    // the window down; the new serial makes any paused conversion from earlier stale.
    cancelPendingClose();
    const quint64 serial = ++m_operationSerial;
    // The window is reused only when it is showing on a screen with the same name; otherwise it is
    // rebuilt, not ordered front, and then faded in by showWindow.
    if (m_state != BrimwellState::Hidden && m_window && m_window->screenName() == screen.name) {
        // Started, not awaited: it finishes on its own.
        runConversion(target, skipHide, serial);
    } else {
        initializeWindow(screen, false);
        setState(target, effectiveOpeningAnimation());
        showWindow();
    }
    const BrimwellSleep sleep = m_services.sleep; // the presenter may go while this waits
    co_await sleep(kSettle);
}

QCoro::Task<> Brimwell::runConversion(BrimwellState target, bool skipHide, quint64 serial)
{
    // Without skipHide the panel goes to Hidden for kClosePause and only then to the target, using
    // the conversion curve.
    if (skipHide) {
        setState(target, effectiveConversionAnimation());
        co_return;
    }
    setState(BrimwellState::Hidden, effectiveClosingAnimation());
    // Marks the pause so startHide, through conversionPaused, treats this Hidden state as not yet
    // settled.
    m_pausedConversion = serial;
    QPointer<Brimwell> self(this);
    const BrimwellSleep sleep = m_services.sleep;
    co_await sleep(kClosePause);
    if (!self)
        co_return;
    // Cleared only if no later conversion has replaced the mark.
    if (m_pausedConversion == serial)
        m_pausedConversion.reset();
    // A later operation (expand, compact or hide) decides instead.
    if (m_operationSerial == serial && m_state == BrimwellState::Hidden)
        setState(target, effectiveConversionAnimation());
}

bool Brimwell::conversionPaused() const
{
    // True only while the paused conversion belongs to the latest operation.
    return m_pausedConversion && *m_pausedConversion == m_operationSerial;
}

QCoro::Task<> Brimwell::hide()
{
    // The latch fires on either callback, so hide() returns once the window is gone or once a
    // later present cancels the close.
    CompletionLatch done;
    startHide([done] { done.fire(); }, [done] { done.fire(); });
    co_await done;
}

void Brimwell::startHide(std::function<void()> completion, std::function<void()> cancelled)
{
    // A paused conversion shows Hidden but is about to show its target, so hiding goes on to bump
    // the serial and stop it.
    if (m_state == BrimwellState::Hidden && !conversionPaused()) {
        if (completion)
            completion();
        return;
    }
    // While a KeepVisible hover lasts, the whole check repeats every kHoverRetry, keeping the same
    // callbacks.
    if (m_hover.contains(BrimwellHoverBehavior::KeepVisible) && m_isHovering) {
        retryHide(std::move(completion), std::move(cancelled)); // started, not awaited
        return;
    }
    // A runConversion still sleeping sees the changed serial and leaves the state Hidden.
    ++m_operationSerial;
    m_pausedConversion.reset();
    setState(BrimwellState::Hidden, effectiveClosingAnimation());
    if (m_isHovering) {
        m_isHovering = false; // no haptic tick for this reset
        Q_EMIT isHoveringChanged(false);
    }
    // An earlier close is cancelled, and its cancelled callback run, before the new one replaces
    // it.
    cancelPendingClose();
    m_pendingClose = std::make_shared<PendingClose>();
    m_pendingClose->onCancelled = std::move(cancelled);
    runClose(m_pendingClose, std::move(completion)); // started, not awaited
}

QCoro::Task<> Brimwell::retryHide(std::function<void()> completion, std::function<void()> cancelled)
{
    QPointer<Brimwell> self(this);
    const BrimwellSleep sleep = m_services.sleep;
    co_await sleep(kHoverRetry);
    if (self)
        startHide(std::move(completion), std::move(cancelled));
}

QCoro::Task<> Brimwell::runClose(std::shared_ptr<PendingClose> close, std::function<void()> completion)
{
    QPointer<Brimwell> self(this);
    const BrimwellSleep sleep = m_services.sleep;
    co_await sleep(kClosePause);
    // Checked after each await: a cancelled close stops without closing the window or calling
    // completion, having already reported through onCancelled.
    if (!self || close->cancelled)
        co_return;
    co_await fadeOutWindow();
    if (!self || close->cancelled)
        co_return;
    deinitializeWindow();
    if (completion)
        completion();
}

void Brimwell::cancelPendingClose()
{
    if (!m_pendingClose || m_pendingClose->cancelled)
        return;
    m_pendingClose->cancelled = true;
    // Emptying the callback with std::exchange means it can run at most once.
    if (auto cancelled = std::exchange(m_pendingClose->onCancelled, {}))
        cancelled();
}

QCoro::Task<> Brimwell::fadeOutWindow()
{
    if (!m_window)
        co_return;
    m_window->animateOpacity(0.0, kFade, BrimwellWindow::easeIn());
    const BrimwellSleep sleep = m_services.sleep;
    co_await sleep(kFade);
}

void Brimwell::showWindow()
{
    if (!m_window)
        return;
    // Starts fully transparent and fades in over kFade.
    m_window->setOpacity(0.0);
    m_window->orderFront();
    m_window->animateOpacity(1.0, kFade, BrimwellWindow::easeOut());
}

void Brimwell::initializeWindow(const ScreenInfo& screen, bool orderFront)
{
    // The target id is recorded before the old window goes; the notch and menubar signals fire
    // only when the values change.
    m_targetScreenID = screen.id;
    deinitializeWindow();
    const QSizeF notch = ScreenGeometry::notchFrameWithMenubarAsBackup(screen).size();
    if (notch != m_notchSize) {
        m_notchSize = notch;
        Q_EMIT notchSizeChanged(notch);
    }
    const double menubar = ScreenGeometry::menubarHeight(screen);
    if (menubar != m_menubarHeight) {
        m_menubarHeight = menubar;
        Q_EMIT menubarHeightChanged(menubar);
    }
    // The services factory builds the window for the style resolved against this screen's notch;
    // configureWindow is an optional hook run on it.
    m_window = m_services.windows(*this, screen, effectiveStyle(screen));
    if (configureWindow)
        configureWindow(*m_window, screen);
    if (orderFront)
        m_window->orderFront();
    Q_EMIT windowChanged();
}

void Brimwell::deinitializeWindow()
{
    if (!m_window)
        return;
    m_window->close();
    m_window.reset();
    Q_EMIT windowChanged();
}

void Brimwell::updateHoverState(bool hovering)
{
    // Hover changes are ignored while hidden, and the haptic tick comes only with a real change.
    if (m_state == BrimwellState::Hidden || hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    Q_EMIT isHoveringChanged(hovering);
    if (m_hover.contains(BrimwellHoverBehavior::HapticFeedback))
        m_services.haptics->performAlignment();
}

void Brimwell::onScreenParametersChanged()
{
    const QList<ScreenInfo> screens = m_services.screens->screens();
    // The fallbackScreen hook is tried first, then the main screen.
    std::optional<ScreenInfo> fallback = fallbackScreen ? fallbackScreen() : std::nullopt;
    if (!fallback)
        fallback = m_services.screens->mainScreen();
    QList<int> available;
    for (const ScreenInfo& s : screens) {
        if (s.id)
            available.append(*s.id);
    }
    // Only screens with an id are candidates; with no target id the current window is left as it
    // is.
    const auto target =
        ScreenRetentionPolicy::targetID(m_targetScreenID, available, fallback ? fallback->id : std::nullopt);
    if (!target)
        return;
    for (const ScreenInfo& s : screens) {
        if (s.id == target) {
            // A conversion in its pause is about to show its state: keep the panel up.
            initializeWindow(s, m_state != BrimwellState::Hidden || conversionPaused());
            return;
        }
    }
}
