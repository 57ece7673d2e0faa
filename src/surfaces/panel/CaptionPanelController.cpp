/*
 * Builds, shows, hides and places the caption surface, and tells the user's moves of the panel
 * apart from its own. When the notch kit draws the island, each operation only forwards to the
 * engine in m_island. Otherwise the controller builds one CaptionKeyboardPanel: an island-kind
 * panel holding an IslandPanelView, or a titled or compact panel holding a CaptionFeedView. Island
 * frames come from islandFrame() and animate through setIslandFrame(); a generation counter and a
 * coroutine completion keep a stale animation from acting. Desktop frames come from
 * CaptionPanelPlacement and go through setPanelFrame(), which logs each request in m_requests.
 * That log, m_placing and the running animation let panelFrameChanged() ignore the controller's
 * own geometry changes.
 */
#include "surfaces/panel/CaptionPanelController.h"

#include "BrimwellKit/QtScreenInfoSource.h"
#include "BrimwellKit/ScreenCoordinates.h"
#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/panel/IslandPanelView.h"
#include "surfaces/panel/SystemAudioSourceWindow.h"
#include "surfaces/rules/CaptionIslandScreen.h"
#include "surfaces/rules/CaptionSurfaceChoice.h"
#include "surfaces/rules/IslandGeometry.h"

#include <QWindow>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// Once true, place() without force and followSourceIfMoved() stop moving the panel; only
// applyWidthSelection() and a move that panelFrameChanged() judges the user's set it.
const QString kUserAdjusted = QStringLiteral("captionUserAdjusted");
// The desktop glide uses kAnimationMs. The panel island opens over kIslandExpandMs, closes over
// kIslandCollapseMs and collapses before hiding over kIslandHideMs.
constexpr int kAnimationMs = 250;
constexpr int kIslandExpandMs = 620;
constexpr int kIslandCollapseMs = 320;
constexpr int kIslandHideMs = 280;

// One cubic segment from (0,0) to (1,1) with control points c1 and c2.
QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}
// With both control points at y = 1, the reveal covers most of its distance early and settles
// slowly. The hide curve starts slowly and speeds up to the end.
QEasingCurve revealCurve() { return bezier({0.16, 1}, {0.3, 1}); }
QEasingCurve hideCurve() { return bezier({0.4, 0}, {1, 1}); }
} // namespace

// The instance is made once, on the first call, and the pointer is held in a function-local
// static. The engine is wrapped with a no-op deleter, so dropping or replacing it never destroys
// IslandNotchController::shared().
CaptionPanelController& CaptionPanelController::shared()
{
    static CaptionPanelController* controller = [] {
        auto* c = new CaptionPanelController(
            CaptionState::shared(),
            SystemAudioSourceWindow::create([] { return QtPanelScreens().referenceHeight(); }),
            std::make_unique<QtPanelScreens>());
        // The island controller lives for the process as well.
        c->setIslandEngine(std::shared_ptr<CaptionIslandEngine>(&IslandNotchController::shared(),
                                                                [](CaptionIslandEngine*) {}));
        return c;
    }();
    return *controller;
}

// Only stores its collaborators; no panel exists until build() runs from show(), place() or
// applyWidthSelection().
CaptionPanelController::CaptionPanelController(CaptionState& state, std::unique_ptr<AudioSourceWindow> source,
                                               std::unique_ptr<PanelScreens> screens, QObject* parent)
    : QObject(parent), m_state(state), m_source(std::move(source)), m_screens(std::move(screens))
{
}

CaptionPanelController::~CaptionPanelController()
{
    *m_alive = false;
    // The engine's visibility predicate captures this, so it is cleared before the controller goes
    // away.
    if (m_island)
        m_island->setPanelIslandVisible({});
    delete m_panel; // the feed inside reads the session, which outlives the controller
}

// Clears the old engine's predicate before swapping. The new predicate reports true only while the
// panel exists, was built as the island, and is visible.
void CaptionPanelController::setIslandEngine(std::shared_ptr<CaptionIslandEngine> engine)
{
    if (m_island)
        m_island->setPanelIslandVisible({});
    m_island = std::move(engine);
    if (m_island) {
        m_island->setPanelIslandVisible([this] { return m_panel && m_builtIsland && m_panel->isVisible(); });
    }
}

IslandPanelView* CaptionPanelController::islandView() const
{
    return m_islandView;
}

bool CaptionPanelController::kitIsland() const
{
    return usesIsland() && IslandNotchController::enabled(m_state.settings());
}

bool CaptionPanelController::usesIsland() const
{
    return CaptionSurfaceChoice::usesIsland(m_state);
}

// panelFrameChanged() ignores frame changes while this is true: during a synchronous setGeometry,
// or while a glide or island animation runs.
bool CaptionPanelController::placing() const
{
    return m_placing || (m_animation && m_animation->state() == QAbstractAnimation::Running);
}

bool CaptionPanelController::userAdjusted() const
{
    return m_state.settings().boolean(kUserAdjusted).value_or(false);
}

void CaptionPanelController::setUserAdjusted()
{
    m_state.settings().setValue(kUserAdjusted, true);
}

// Titled and island panels share one key; only the compact panel has its own.
QString CaptionPanelController::autosaveName(CaptionKeyboardPanel::Kind kind)
{
    return kind == CaptionKeyboardPanel::Kind::compact ? QStringLiteral("caption-panel-compact")
                                                       : QStringLiteral("caption-panel");
}

// Converts to and from the placement's coordinates against m_screens->referenceHeight(). toQt
// rounds the result to whole pixels with toRect().
QRectF CaptionPanelController::toPlacement(const QRect& qtFrame) const
{
    return ScreenCoordinates::fromQt(QRectF(qtFrame), m_screens->referenceHeight());
}

QRect CaptionPanelController::toQt(const QRectF& frame) const
{
    return ScreenCoordinates::toQt(frame, m_screens->referenceHeight()).toRect();
}

// The island branch connects no frameChanged, so moves of the island panel never count as the
// user's. It also leaves the geometry to revealStep()/setIslandFrame().
void CaptionPanelController::build()
{
    if (usesIsland()) {
        auto* panel = new CaptionKeyboardPanel(CaptionKeyboardPanel::Kind::island);
        panel->setWindowTitle(L10n::tr(QStringLiteral("字幕")));
        m_islandView = new IslandPanelView(m_state, m_islandDisplay, panel);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_islandView);
        IslandExpandedView* content = m_islandView->content();
        // Only the panel-drawn island re-frames itself when its content grows; the kit handles its
        // own.
        connect(content, &IslandExpandedView::contentSizeChanged, this, [this] {
            if (usesIsland() && !kitIsland())
                refreshIslandFrame();
        });
        // The kit is synced first, without force, and then the panel island's reveal state is
        // checked.
        connect(content, &IslandExpandedView::openChanged, this, [this] {
            if (m_island)
                m_island->sync(false);
            syncIslandReveal();
        });
        connect(content, &IslandExpandedView::activity, this, &CaptionPanelController::noteIslandActivity);
        connect(content, &IslandExpandedView::revealCheckWanted, this, &CaptionPanelController::syncIslandReveal);
        connect(content, &IslandExpandedView::appearanceWanted, this, &CaptionPanelController::applyAppearance);
        connect(panel, &CaptionKeyboardPanel::closeRequested, this, &CaptionPanelController::hide);
        m_builtIsland = true;
        m_panel = panel;
        return;
    }
    // Clears the island pointers left from an earlier island build.
    m_builtIsland = false;
    m_islandView = nullptr;
    const auto kind = m_state.compactCaptions() ? CaptionKeyboardPanel::Kind::compact
                                                : CaptionKeyboardPanel::Kind::titled;
    auto* panel = new CaptionKeyboardPanel(kind);
    panel->setWindowTitle(L10n::tr(QStringLiteral("字幕")));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_feed = new CaptionFeedView(m_state, false, 15, panel);
    layout->addWidget(m_feed);
    connect(m_feed, &CaptionFeedView::revealCheckWanted, this, &CaptionPanelController::syncIslandReveal);
    connect(m_feed, &CaptionFeedView::appearanceWanted, this, &CaptionPanelController::applyAppearance);
    connect(panel, &CaptionKeyboardPanel::frameChanged, this, &CaptionPanelController::panelFrameChanged);
    connect(panel, &CaptionKeyboardPanel::closeRequested, this, &CaptionPanelController::hide);

    // frameChanged is already connected here, so m_placing keeps this first geometry from counting
    // as the user's. m_requests starts from the same frame.
    m_placing = true;
    const QSize size = panel->size();
    // With nothing saved, or a saved frame whose centre is on no current screen, a titled panel
    // opens at (120,80) with size 780×320.
    const QRect frame = restoredFrame(kind).value_or(QRect(QPoint(120, 80), size));
    panel->setGeometry(frame);
    m_requests.reset(frame);
    m_placing = false;
    m_panel = panel;
}

// Bumping the generation makes any pending finishIslandAnimation() return without clearing
// m_placing or hiding. Disconnecting first keeps the hide() below from reaching
// panelFrameChanged(). m_revealed and m_islandWanted are kept.
void CaptionPanelController::dropPanel()
{
    if (!m_panel)
        return;
    if (m_animation)
        m_animation->stop();
    ++m_islandAnimationGen; // a pending island completion forgets this panel
    m_placing = false;
    m_panel->disconnect(this);
    m_panel->hide();
    m_panel->deleteLater();
    m_panel = nullptr;
    m_feed = nullptr;
    m_islandView = nullptr;
    m_builtIsland = false;
}

// With the kit island, show() only makes the engine visible and forces a sync; no panel is built.
void CaptionPanelController::show()
{
    if (kitIsland()) {
        if (m_island) {
            m_island->setVisible(true);
            m_island->sync(true);
        }
        return;
    }
    if (!m_panel)
        build();
    if (!m_panel)
        return;
    applySharing();
    applyAppearance();
    // The island panel gets its frame at once, without animation, before it is shown, so it never
    // appears at its built size first.
    if (m_builtIsland) {
        m_islandWanted = true;
        revealStep(false);
    }
    m_panel->show();
    m_panel->raise();
}

// The engine is hidden even when the surface is not the kit's. m_islandWanted is cleared before
// anything else so a pending completion with thenHide may order the panel out.
void CaptionPanelController::hide()
{
    if (m_island)
        m_island->hide();
    m_islandWanted = false;
    if (!m_panel || !m_panel->isVisible())
        return;
    if (m_builtIsland) {
        // An open panel island collapses first and hides when the animation completes. A closed
        // one hides at once, and the generation bump stops a pending completion from acting on it.
        if (usesIsland() && m_revealed) {
            collapseThenHide();
            return;
        }
        ++m_islandAnimationGen;
        m_placing = false;
        m_panel->hide();
        return;
    }
    // The desktop frame is saved before hiding, so the next build() restores it.
    saveFrame();
    m_panel->hide();
}

void CaptionPanelController::toggleVisible()
{
    // Either the panel or the kit engine being visible counts as visible.
    if ((m_panel && m_panel->isVisible()) || (m_island && m_island->visible())) {
        hide();
        return;
    }
    show();
    // After showing, the surface is placed automatically only while the user has not adjusted it.
    if (!userAdjusted())
        place(true);
}

void CaptionPanelController::switchSurface(bool showIfRunning, bool force)
{
    // Visibility is read before teardown. The new surface is shown if the old one was visible, or
    // if showIfRunning is set and a session is running.
    const bool wasVisible = (m_panel && m_panel->isVisible()) || (m_island && m_island->visible());
    if (m_island)
        m_island->hide();
    dropPanel();
    if (!wasVisible && !(showIfRunning && m_state.running()))
        return;
    show();
    place(force);
}

void CaptionPanelController::applyAppearance()
{
    if (kitIsland() && m_island)
        m_island->applyWindowPolicy();
    if (!m_panel)
        return;
    // Example: a titled panel while compactCaptions turns true gives borderless false against
    // wanted true. The kinds don't match, so a compact panel is rebuilt at the old geometry.
    const bool wantBorderless = usesIsland() || m_state.compactCaptions();
    const bool kindMatches = m_builtIsland == usesIsland() && m_panel->borderless() == wantBorderless
        && (usesIsland() || (m_panel->kind() == CaptionKeyboardPanel::Kind::compact) == m_state.compactCaptions());
    if (kindMatches) {
        // Click-through applies only to a compact desktop panel with the setting on;
        // setClickThrough() also refuses it for the island kind.
        m_panel->setClickThrough(!usesIsland() && m_state.compactCaptions() && m_state.captionClickThrough());
        m_panel->setWindowTitle(L10n::tr(QStringLiteral("字幕")));
        m_panel->setBackgroundOpacity(m_state.captionOpacity());
        return;
    }
    // Another kind: a new panel in the old one's place, as visible as it was.
    const QRect frame = m_panel->geometry();
    const bool visible = m_panel->isVisible();
    dropPanel();
    build();
    if (!m_panel)
        return;
    m_placing = true;
    m_panel->setGeometry(frame);
    m_requests.reset(frame);
    m_placing = false;
    m_panel->setClickThrough(!usesIsland() && m_state.compactCaptions() && m_state.captionClickThrough());
    m_panel->setBackgroundOpacity(m_state.captionOpacity());
    if (visible)
        m_panel->show();
}

// Kit island: only resizes to content. Panel island: a forced place(), which re-runs the reveal if
// the island is wanted. Desktop: the width is applied to the screen under the panel and marks the
// frame as the user's.
void CaptionPanelController::applyWidthSelection()
{
    if (kitIsland()) {
        if (m_island)
            m_island->resizeToContent();
        return;
    }
    if (usesIsland()) {
        place(true);
        return;
    }
    if (!m_panel) {
        build();
        place(true);
    }
    if (!m_panel)
        return;
    const QRectF frame = toPlacement(m_panel->geometry());
    const QList<CaptionPanelPlacement::Screen> screens = m_screens->screens();
    if (screens.isEmpty())
        return;
    // mainScreen() is used as an index into screens; out of range, the first screen is the
    // fallback.
    CaptionPanelPlacement::Screen screen = screens.value(m_screens->mainScreen(), screens.first());
    for (const auto& s : screens) {
        if (s.frame.contains(frame.center())) {
            screen = s;
            break;
        }
    }
    setPanelFrame(toQt(CaptionPanelPlacement::widthFrame(frame, screen, m_state.captionWidthLevel())), false);
    setUserAdjusted();
}

// The kit syncs only while visible. The panel island is re-framed only while wanted, and it
// animates only if already visible.
void CaptionPanelController::place(bool force)
{
    if (kitIsland()) {
        if (m_island && m_island->visible())
            m_island->sync(force);
        return;
    }
    if (!m_panel)
        build();
    if (!m_panel)
        return;
    if (m_builtIsland) {
        // Not wanted (hidden, or collapsing after a hide): left alone.
        if (m_islandWanted)
            revealStep(m_panel->isVisible());
        return;
    }
    CaptionPanelPlacement::Inputs in;
    in.userAdjusted = userAdjusted();
    in.force = force;
    // Returns before asking the sound server or window list, so a user-placed panel costs nothing
    // here.
    if (in.userAdjusted && !force)
        return;
    in.source = m_source->frontWindowFrame(m_source->audioOutputPIDs());
    in.screens = m_screens->screens();
    in.mainScreen = m_screens->mainScreen();
    in.compact = m_state.compactCaptions();
    in.widthLevel = m_state.captionWidthLevel();
    in.currentSize = m_panel->geometry().size();
    // m_lastSourceFrame keeps the last source actually found, so followSourceIfMoved() compares
    // against it even after a lookup that found none.
    if (in.source)
        m_lastSourceFrame = in.source;
    if (const auto frame = CaptionPanelPlacement::place(in))
        setPanelFrame(toQt(*frame), m_panel->isVisible());
}

// Re-places the visible, automatically placed desktop panel only when a source window exists and
// CaptionPanelPlacement::sourceMoved() says it moved from the last recorded frame.
void CaptionPanelController::followSourceIfMoved()
{
    if (usesIsland() || userAdjusted() || !m_panel || !m_panel->isVisible())
        return;
    const auto source = m_source->frontWindowFrame(m_source->audioOutputPIDs());
    if (!source || !CaptionPanelPlacement::sourceMoved(m_lastSourceFrame, *source))
        return;
    place(true);
}

void CaptionPanelController::syncIslandReveal()
{
    if (kitIsland()) {
        if (m_island)
            m_island->sync(false);
        return;
    }
    // The m_islandWanted check keeps a reveal check during collapseThenHide() from reopening the
    // island.
    if (!usesIsland() || !m_panel || !m_builtIsland || !m_panel->isVisible() || !m_islandWanted)
        return;
    // Nothing happens when the wanted state already matches. Otherwise the island opens over 620
    // ms or closes over 320 ms, both on the reveal curve.
    const bool want = m_state.wantsIslandExpanded();
    if (want == m_revealed)
        return;
    m_revealed = want;
    if (m_state.islandExpanded() != want)
        m_state.setIslandExpanded(want);
    setIslandFrame(want, true, want ? kIslandExpandMs : kIslandCollapseMs, revealCurve());
}

void CaptionPanelController::noteIslandActivity()
{
    if (m_island)
        m_island->noteActivity();
}

// Uses m_islandScreens when set and Qt's screens otherwise. It updates m_islandDisplay before
// computing the frame. With no selected screen it returns an empty rectangle, which callers treat
// as nothing to place.
QRectF CaptionPanelController::islandFrame(bool expanded)
{
    ScreenInfoSource& source = m_islandScreens ? *m_islandScreens : QtScreenInfoSource::shared();
    const std::optional<ScreenInfo> screen = CaptionIslandScreen::selected(source.screens());
    if (!screen)
        return {};
    m_islandDisplay.setVisibleFrame(screen->frame);
    m_islandDisplay.setNotchWidth(IslandGeometry::notchWidth(*screen));
    return IslandGeometry::panelIslandFrame(screen, expanded, IslandExpandedView::contentHeight(m_state));
}

// Takes the reveal state from the session. Only opening can animate; a collapse from here is
// applied at once.
void CaptionPanelController::revealStep(bool animate)
{
    m_revealed = m_state.wantsIslandExpanded();
    if (m_state.islandExpanded() != m_revealed)
        m_state.setIslandExpanded(m_revealed);
    setIslandFrame(m_revealed, animate && m_revealed, kIslandExpandMs, revealCurve());
}

void CaptionPanelController::refreshIslandFrame()
{
    if (!m_panel || !m_builtIsland || !m_panel->isVisible())
        return;
    // Ours; a running reveal keeps its own flag until it ends.
    const bool placing = std::exchange(m_placing, true);
    const QRectF frame = islandFrame(m_revealed);
    if (!frame.isEmpty())
        m_panel->setGeometry(toQt(frame));
    m_placing = placing;
}

// The panel collapses over 280 ms on the hide curve. The completion hides it only if
// m_islandWanted is still false then.
void CaptionPanelController::collapseThenHide()
{
    m_revealed = false;
    if (m_state.islandExpanded())
        m_state.setIslandExpanded(false);
    // The completion orders the panel out unless a show() came meanwhile.
    setIslandFrame(false, true, kIslandHideMs, hideCurve(), true);
}

void CaptionPanelController::setIslandFrame(bool expanded, bool animate, int durationMs, const QEasingCurve& curve,
                                            bool thenHide)
{
    // Each call stops the previous animation and takes a new generation, so only the latest call's
    // completion clears m_placing or hides.
    if (m_animation)
        m_animation->stop();
    const QRectF frame = islandFrame(expanded);
    if (frame.isEmpty()) {
        if (thenHide)
            m_panel->hide();
        return;
    }
    const QRect target = toQt(frame);
    const quint64 generation = ++m_islandAnimationGen;
    if (!animate) {
        m_placing = true;
        m_panel->setGeometry(target);
        m_placing = false;
        return;
    }
    // The controller's own change until the animation's end.
    m_placing = true;
    // With animations off, the frame is set at once. m_placing still stays true until the
    // completion fires after durationMs.
    if (m_animated) {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(m_panel->geometry());
        animation->setEndValue(target);
        animation->setDuration(durationMs);
        animation->setEasingCurve(curve);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (m_panel)
                m_panel->setGeometry(value.toRect());
        });
        m_animation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_panel->setGeometry(target);
    }
    // The coroutine is started and not awaited. It resumes after the session clock's sleep.
    finishIslandAnimation(durationMs, generation, thenHide);
}

QCoro::Task<> CaptionPanelController::finishIslandAnimation(int durationMs, quint64 generation, bool thenHide)
{
    // The weak_ptr is taken before suspending. It expires when the controller's m_alive is
    // destroyed, and members are read only after this check.
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_state.clock();
    co_await clock.sleepFor(std::chrono::milliseconds(durationMs));
    if (alive.expired() || generation != m_islandAnimationGen)
        co_return; // a later island change or a dropped panel decides instead
    m_placing = false;
    if (thenHide && !m_islandWanted && m_panel)
        m_panel->hide();
}

// Each requested frame, every glide step included, is logged in m_requests before setGeometry.
// That lets panelFrameChanged() recognise the window manager's later answer. The glide runs only
// for visible panels with animations on.
void CaptionPanelController::setPanelFrame(const QRect& qtFrame, bool animate)
{
    if (m_animation)
        m_animation->stop();
    if (!animate || !m_animated) {
        m_requests.asked(qtFrame);
        m_placing = true;
        m_panel->setGeometry(qtFrame);
        m_placing = false;
        return;
    }
    // The frame glides; the placement stays ours until the glide ends.
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_panel->geometry());
    animation->setEndValue(qtFrame);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_panel)
            return;
        m_requests.asked(value.toRect());
        m_placing = true;
        m_panel->setGeometry(value.toRect());
        m_placing = false;
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Checks run in order: the controller's own placements, then frames given while the window is not
// exposed (the window manager mapping it), then answers to logged requests. Only what remains is
// recorded as the user's: the frame is marked and saved.
void CaptionPanelController::panelFrameChanged()
{
    if (!m_panel || placing() || usesIsland())
        return;
    const QRect now = m_panel->geometry();
    // The window manager places a window as it maps it: not the user's doing.
    if (!m_panel->windowHandle() || !m_panel->windowHandle()->isExposed()) {
        m_requests.reset(now);
        return;
    }
    // The window manager's answer to one of our own requests, however late.
    if (m_requests.answers(now, m_panel->frameGeometry()))
        return;
    m_requests.reset(now);
    setUserAdjusted();
    saveFrame();
}

// Saves the client geometry, not frameGeometry(), as x, y, width and height under the kind's key.
void CaptionPanelController::saveFrame()
{
    if (!m_panel)
        return;
    const QRect frame = m_panel->geometry();
    m_state.settings().setValue(autosaveName(m_panel->kind()),
                                QJsonObject{{QStringLiteral("x"), frame.x()},
                                            {QStringLiteral("y"), frame.y()},
                                            {QStringLiteral("width"), frame.width()},
                                            {QStringLiteral("height"), frame.height()}});
}

// Missing keys read as 0, so an incomplete object fails the size check and yields nullopt.
// Example: a saved 780×320 frame is restored only if its centre, in placement coordinates, lies
// inside a current screen's frame.
std::optional<QRect> CaptionPanelController::restoredFrame(CaptionKeyboardPanel::Kind kind) const
{
    const auto saved = m_state.settings().object(autosaveName(kind));
    if (!saved)
        return std::nullopt;
    const QRect frame(saved->value(QStringLiteral("x")).toInt(), saved->value(QStringLiteral("y")).toInt(),
                      saved->value(QStringLiteral("width")).toInt(), saved->value(QStringLiteral("height")).toInt());
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    // Only onto a screen that is there now.
    const QPointF centre = toPlacement(frame).center();
    for (const auto& screen : m_screens->screens()) {
        if (screen.frame.contains(centre))
            return frame;
    }
    return std::nullopt;
}
