/*
 * Drives the notch-kit island. sync picks the screen, builds the presenter on first need and
 * starts a runSync coroutine, which expands the presenter and later reapplies the window rules.
 * applyWindowPolicy pushes the screen geometry into the display context, sets click pass-through
 * and places the kit's window around the content size. Growth applies at once, while shrinking
 * waits behind a generation check, and noteActivity keeps a single dormancy coroutine whose
 * deadline each activity moves on. Every coroutine and kit hook holds a weak pointer to m_alive
 * and stops once the controller is destroyed.
 */
#include "surfaces/island/IslandNotchController.h"

#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "BrimwellKit/ScreenCoordinates.h"
#include "foundation/Clock.h"
#include "foundation/ui/VTAppearance.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "surfaces/island/IslandCompactLeading.h"
#include "surfaces/island/IslandCompactTrailing.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/rules/CaptionIslandScreen.h"
#include "surfaces/rules/CaptionSurfaceChoice.h"
#include "surfaces/rules/IslandGeometry.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {
constexpr auto kPolicyAfterExpand = 560ms;
constexpr auto kShrinkDelay = 380ms;
} // namespace

IslandNotchController& IslandNotchController::shared()
{
    // Allocated and never deleted, so the shared controller lasts for the whole process.
    static auto* controller =
        new IslandNotchController(CaptionState::shared(), QtScreenInfoSource::shared(), Clock::system());
    return *controller;
}

IslandNotchController::IslandNotchController(CaptionState& state, ScreenInfoSource& screens, Clock& clock,
                                             BrimwellServices kit, QObject* parent)
    : QObject(parent), m_state(state), m_screens(screens), m_clock(clock), m_kit(std::move(kit))
{
}

IslandNotchController::~IslandNotchController()
{
    *m_alive = false;
    m_alive.reset();
    m_notch.reset(); // its views read the display context, which goes after it
}

bool IslandNotchController::enabled(const SettingsStore& settings)
{
    return settings.string(QStringLiteral("islandEngine")) != QLatin1String("panel");
}

bool IslandNotchController::enabled() const
{
    return enabled(m_state.settings());
}

std::optional<ScreenInfo> IslandNotchController::selectedScreen() const
{
    return CaptionIslandScreen::selected(m_screens.screens());
}

std::optional<ScreenInfo> IslandNotchController::panelScreen() const
{
    // The screen is matched by name against the current screen list; no presenter, no window or a
    // vanished screen all yield none.
    if (!m_notch || !m_notch->window())
        return std::nullopt;
    const QString name = m_notch->window()->screenName();
    for (const ScreenInfo& screen : m_screens.screens()) {
        if (screen.name == name)
            return screen;
    }
    return std::nullopt;
}

QSizeF IslandNotchController::contentSizeFor(const ScreenInfo& screen) const
{
    // Uses the display context's notch width, while windowFrame below takes the width from the
    // screen itself.
    return IslandGeometry::contentSize(m_expanded, screen.frame, m_display.notchWidth(),
                                       IslandExpandedView::contentHeight(m_state));
}

QRectF IslandNotchController::windowFrame(const ScreenInfo& screen) const
{
    return IslandGeometry::kitWindowFrame(
        screen, IslandGeometry::contentSize(m_expanded, screen.frame, IslandGeometry::notchWidth(screen),
                                            IslandExpandedView::contentHeight(m_state)));
}

bool IslandNotchController::surfaceVisible() const
{
    if (m_visible)
        return true;
    if (enabled())
        return false;
    // An unset query counts as not visible.
    return CaptionSurfaceChoice::usesIsland(m_state) && m_panelIslandVisible && m_panelIslandVisible();
}

namespace {

template <typename View>
View* darkInKit(View* view)
{
    // Forces the dark look on a kit-hosted compact view and returns it, so the call can wrap each
    // factory's new view.
    VTAppearance::force(view, VTAppearanceMode::Dark);
    return view;
}

} // namespace

void IslandNotchController::make()
{
    BrimwellServices services = m_kit;
    services.screens = &m_screens;
    Clock& clock = m_clock;
    // The sleep captures the clock by reference, so the Clock must outlive the presenter.
    services.sleep = [&clock](std::chrono::milliseconds d) { return clock.sleepFor(d); };
    // Gates the view's callbacks below, so a view left after a switch of engine or surface does
    // nothing.
    const auto kitIsland = [this] { return CaptionSurfaceChoice::usesIsland(m_state) && enabled(); };
    auto expanded = [this, kitIsland] {
        auto* view = new IslandExpandedView(m_state, m_display);
        connect(view, &IslandExpandedView::contentSizeChanged, this, [this, kitIsland] {
            if (kitIsland())
                resizeToContent();
        });
        connect(view, &IslandExpandedView::openChanged, this, [this] { sync(false); });
        connect(view, &IslandExpandedView::activity, this, &IslandNotchController::noteActivity);
        connect(view, &IslandExpandedView::revealCheckWanted, this, [this, kitIsland] {
            if (kitIsland())
                sync(false);
        });
        connect(view, &IslandExpandedView::appearanceWanted, this, [this, kitIsland] {
            if (kitIsland())
                applyWindowPolicy();
        });
        // The kit draws a black shape whatever the desktop's appearance, so
        // what it hosts is always drawn in the dark look.
        VTAppearance::force(view, VTAppearanceMode::Dark);
        // Kept in a QPointer, so expandedView() turns null if the view is deleted.
        m_view = view;
        return view;
    };
    m_notch = std::make_unique<Brimwell>(
        BrimwellHoverBehavior(), BrimwellStyle::automatic(), expanded,
        [this] { return darkInKit(new IslandCompactLeading(m_state)); },
        [this] { return darkInKit(new IslandCompactTrailing(m_state)); },
        services);
    std::weak_ptr<bool> alive = m_alive;
    m_notch->configureWindow = [this, alive](BrimwellWindow& window, const ScreenInfo& screen) {
        if (!alive.expired())
            applyWindowPolicy(window, screen);
    };
    m_notch->fallbackScreen = [this, alive]() -> std::optional<ScreenInfo> {
        return alive.expired() ? std::nullopt : selectedScreen();
    };
    BrimwellTransitionConfiguration transitions;
    transitions.openingAnimation = SpringCurve(0.48, 0.86);
    transitions.closingAnimation = SpringCurve(0.32, 0.90);
    transitions.conversionAnimation = SpringCurve(0.42, 0.86);
    transitions.skipIntermediateHides = true;
    m_notch->transitionConfiguration = transitions;
}

void IslandNotchController::sync(bool force)
{
    // Nothing happens until setVisible(true): while hidden, no presenter is built or expanded.
    if (!m_visible)
        return;
    const std::optional<ScreenInfo> screen = selectedScreen();
    if (!screen)
        return;
    // The display context gets the screen's geometry before the first view is built, since the
    // view reads it for its size.
    if (!m_notch) {
        m_display.setVisibleFrame(screen->frame);
        m_display.setNotchWidth(IslandGeometry::notchWidth(*screen));
        make();
    }
    const bool wants = m_state.wantsIslandExpanded();
    const std::optional<ScreenInfo> current = panelScreen();
    // With no window screen yet, only a selected screen without an id counts as the same screen.
    const bool sameScreen = current ? current->id == screen->id : !screen->id.has_value();
    // Skips when already shown on the same screen in the wished state, unless forced.
    if (m_shown && !force && sameScreen && m_expanded == wants)
        return;
    const bool wasExpanded = m_expanded;
    m_expanded = wants;
    m_state.setIslandExpanded(wants);
    // Opening while shown: the window grows before the content opens.
    if (m_shown && wants && !wasExpanded)
        applyWindowPolicy();
    runSync(m_notch.get(), *screen); // started, not awaited; several may overlap
}

QCoro::Task<> IslandNotchController::runSync(Brimwell* notch, ScreenInfo screen)
{
    // The token and the clock are taken before any suspension, so later steps check the token
    // before touching the controller.
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_clock;
    if (!m_visible)
        co_return;
    // Marked shown before the expand completes, so a sync arriving meanwhile is caught by the
    // early return in sync.
    m_shown = true;
    co_await notch->expand(screen);
    if (alive.expired())
        co_return;
    // A closing island keeps its large window while the content turns into
    // the pill, and is shrunk afterwards.
    co_await clock.sleepFor(kPolicyAfterExpand);
    if (alive.expired())
        co_return;
    // Sizes the window to the content as it stands after the wait, which shrinks it now for a
    // closing island.
    applyWindowPolicy();
}

void IslandNotchController::applyWindowPolicy()
{
    if (!m_notch || !m_notch->window())
        return;
    // Prefers the screen the window is on and falls back to the selected one.
    const std::optional<ScreenInfo> screen = panelScreen() ? panelScreen() : selectedScreen();
    if (!screen)
        return;
    applyWindowPolicy(*m_notch->window(), *screen);
}

void IslandNotchController::applyWindowPolicy(BrimwellWindow& window, const ScreenInfo& screen)
{
    m_display.setVisibleFrame(screen.frame);
    m_display.setNotchWidth(IslandGeometry::notchWidth(screen));
    // Screen sharing and full-screen spaces have no X11 form: nothing is set.
    QWidget* widget = window.widget();
    if (widget) {
        widget->setMouseTracking(true);
        if (auto* panel = dynamic_cast<BrimwellPanel*>(widget))
            panel->setPassThrough(!m_expanded);
    }
    const QSizeF size = contentSizeFor(screen);
    // This is the baseline that resizeToContent compares against.
    m_lastContentSize = size;
    m_display.setHostSideInset(IslandGeometry::hasHousing(screen) ? 30 : 15);
    // The kit's panel is already kept above other windows (_NET_WM_STATE_ABOVE).
    const QRectF frame = IslandGeometry::kitWindowFrame(screen, size);
    if (widget) {
        // Converted from the kit's bottom-left coordinates to Qt's using the reference height, and
        // set only when it differs.
        const QRect qtFrame = ScreenCoordinates::toQt(frame, m_screens.referenceHeight()).toRect();
        if (widget->geometry() != qtFrame)
            widget->setGeometry(qtFrame);
    }
    Q_EMIT windowPolicyApplied(frame);
}

void IslandNotchController::resizeToContent()
{
    if (!m_visible)
        return;
    // Each call takes a new generation, so a shrink already waiting sees the change and gives up.
    const quint64 generation = ++m_resizeGen;
    const std::optional<ScreenInfo> screen = panelScreen() ? panelScreen() : selectedScreen();
    if (!screen) {
        applyWindowPolicy();
        return;
    }
    const QSizeF size = contentSizeFor(*screen);
    // Growth beyond 2 points applies at once. Example with a last size of 300x40: 303 wide grows
    // at once; 301 wide and 43 high grows on height; 300x38 waits for the deferred shrink.
    if (size.width() > m_lastContentSize.width() + 2) {
        m_lastContentSize = size;
        applyWindowPolicy();
        return;
    }
    const double previousHeight = m_lastContentSize.height();
    m_lastContentSize = size;
    if (size.height() > previousHeight + 2) {
        applyWindowPolicy();
        return;
    }
    // The baseline already holds the smaller size, so the shrink applies it after kShrinkDelay
    // unless a newer resize comes first.
    runDeferredShrink(generation); // a later resize or a hide makes it do nothing
}

QCoro::Task<> IslandNotchController::runDeferredShrink(quint64 generation)
{
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_clock;
    co_await clock.sleepFor(kShrinkDelay);
    if (alive.expired() || generation != m_resizeGen)
        co_return;
    applyWindowPolicy();
}

void IslandNotchController::noteActivity()
{
    // Any activity wakes a dormant island at once.
    if (m_state.islandDormant())
        m_state.setIslandDormant(false);
    const auto delay = IslandGeometry::collapseDelay(m_state.islandCollapseLevel());
    if (!delay || !surfaceVisible() || m_state.islandSettingsOpen()) {
        ++m_dormancyGen; // a waiting collapse does nothing
        return;
    }
    // Captions change several times a second: the one wait already running
    // takes the later time rather than a timer started for each change.
    m_dormantAt = m_clock.uptime() + std::chrono::duration<double>(*delay).count();
    // The running wait keeps going when it is the current generation and wakes no later than the
    // new deadline. For example, if it wakes at 10 s and the deadline moves to 14 s, it wakes at
    // 10 s, finds 4 s left and sleeps again.
    if (m_dormancyWaiter == m_dormancyGen && m_dormantAt >= m_dormancyWakesAt)
        return;
    ++m_dormancyGen; // a wait that would wake too late (a shorter delay) gives way
    runDormancy(m_dormancyGen);
}

QCoro::Task<> IslandNotchController::runDormancy(quint64 generation)
{
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_clock;
    m_dormancyWaiter = generation;
    for (;;) {
        // Loops because the deadline may move on during the sleep; less than half a millisecond
        // left counts as reached.
        const double left = m_dormantAt - clock.uptime();
        if (left < 0.0005)
            break;
        // Rounded up to whole milliseconds so the wake never comes before the deadline: 1.2301 s
        // left waits 1231 ms.
        const auto wait = std::chrono::milliseconds(qint64(std::ceil(left * 1000)));
        m_dormancyWakesAt = clock.uptime() + std::chrono::duration<double>(wait).count();
        co_await clock.sleepFor(wait);
        if (alive.expired() || generation != m_dormancyGen)
            co_return; // a newer wait, if any, is its own
    }
    // Cleared so the next activity starts a fresh wait.
    m_dormancyWaiter.reset();
    // Rechecked after the wait: if the surface has gone or the settings have opened since, the
    // island stays awake.
    if (!surfaceVisible() || m_state.islandSettingsOpen())
        co_return;
    m_state.setIslandDormant(true);
    // Then syncs, unforced, with the session's new state.
    sync(false);
}

void IslandNotchController::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    // Both generations advance, so a waiting collapse or shrink finds itself stale and does
    // nothing.
    ++m_dormancyGen;
    ++m_resizeGen;
    m_state.setIslandSettingsOpen(false);
    m_shown = false;
    // Cleared so the next show runs a full sync rather than being skipped as already shown.
    m_expanded = false;
    m_state.setIslandExpanded(false);
    runHide(m_notch.get()); // the presenter is kept for the next show
}

QCoro::Task<> IslandNotchController::runHide(Brimwell* notch)
{
    // With no presenter yet, there is nothing to hide.
    if (notch)
        co_await notch->hide();
}
