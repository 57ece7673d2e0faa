#include "surfaces/panel/CaptionPanelController.h"

#include "BrimwellKit/ScreenCoordinates.h"
#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/panel/SystemAudioSourceWindow.h"
#include "surfaces/rules/CaptionSurfaceChoice.h"

#include <QWindow>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QString kUserAdjusted = QStringLiteral("captionUserAdjusted");
constexpr int kAnimationMs = 250;
} // namespace

CaptionPanelController& CaptionPanelController::shared()
{
    static CaptionPanelController* controller = new CaptionPanelController(
        CaptionState::shared(),
        SystemAudioSourceWindow::create([] { return QtPanelScreens().referenceHeight(); }),
        std::make_unique<QtPanelScreens>());
    return *controller;
}

CaptionPanelController::CaptionPanelController(CaptionState& state, std::unique_ptr<AudioSourceWindow> source,
                                               std::unique_ptr<PanelScreens> screens, QObject* parent)
    : QObject(parent), m_state(state), m_source(std::move(source)), m_screens(std::move(screens))
{
}

CaptionPanelController::~CaptionPanelController()
{
    delete m_panel; // the feed inside reads the session, which outlives the controller
}

bool CaptionPanelController::usesIsland() const
{
    return CaptionSurfaceChoice::usesIsland(m_state);
}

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

QString CaptionPanelController::autosaveName(CaptionKeyboardPanel::Kind kind)
{
    return kind == CaptionKeyboardPanel::Kind::compact ? QStringLiteral("caption-panel-compact")
                                                       : QStringLiteral("caption-panel");
}

QRectF CaptionPanelController::toPlacement(const QRect& qtFrame) const
{
    return ScreenCoordinates::fromQt(QRectF(qtFrame), m_screens->referenceHeight());
}

QRect CaptionPanelController::toQt(const QRectF& frame) const
{
    return ScreenCoordinates::toQt(frame, m_screens->referenceHeight()).toRect();
}

void CaptionPanelController::build()
{
    if (usesIsland())
        return; // the island draws itself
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

    m_placing = true;
    const QSize size = panel->size();
    const QRect frame = restoredFrame(kind).value_or(QRect(QPoint(120, 80), size));
    panel->setGeometry(frame);
    m_requested = frame;
    m_placing = false;
    m_panel = panel;
}

void CaptionPanelController::dropPanel()
{
    if (!m_panel)
        return;
    if (m_animation)
        m_animation->stop();
    m_panel->disconnect(this);
    m_panel->hide();
    m_panel->deleteLater();
    m_panel = nullptr;
    m_feed = nullptr;
}

void CaptionPanelController::show()
{
    if (usesIsland()) {
        if (m_island) {
            m_island->show();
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
    m_panel->show();
    m_panel->raise();
}

void CaptionPanelController::hide()
{
    if (m_island)
        m_island->hide();
    if (m_panel && m_panel->isVisible()) {
        saveFrame();
        m_panel->hide();
    }
}

void CaptionPanelController::toggleVisible()
{
    if ((m_panel && m_panel->isVisible()) || (m_island && m_island->visible())) {
        hide();
        return;
    }
    show();
    if (!userAdjusted())
        place(true);
}

void CaptionPanelController::switchSurface(bool showIfRunning, bool force)
{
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
    if (usesIsland() && m_island)
        m_island->applyAppearance();
    if (!m_panel)
        return;
    const bool wantBorderless = m_state.compactCaptions();
    if (!usesIsland() && m_panel->borderless() == wantBorderless) {
        m_panel->setClickThrough(wantBorderless && m_state.captionClickThrough());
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
    m_requested = frame;
    m_placing = false;
    m_panel->setClickThrough(m_state.compactCaptions() && m_state.captionClickThrough());
    m_panel->setBackgroundOpacity(m_state.captionOpacity());
    if (visible)
        m_panel->show();
}

void CaptionPanelController::applyWidthSelection()
{
    if (usesIsland()) {
        if (m_island)
            m_island->resizeToContent();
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

void CaptionPanelController::place(bool force)
{
    if (usesIsland()) {
        if (m_island && m_island->visible())
            m_island->sync(force);
        return;
    }
    if (!m_panel)
        build();
    if (!m_panel)
        return;
    CaptionPanelPlacement::Inputs in;
    in.userAdjusted = userAdjusted();
    in.force = force;
    if (in.userAdjusted && !force)
        return;
    in.source = m_source->frontWindowFrame(m_source->audioOutputPIDs());
    in.screens = m_screens->screens();
    in.mainScreen = m_screens->mainScreen();
    in.compact = m_state.compactCaptions();
    in.widthLevel = m_state.captionWidthLevel();
    in.currentSize = m_panel->geometry().size();
    if (in.source)
        m_lastSourceFrame = in.source;
    if (const auto frame = CaptionPanelPlacement::place(in))
        setPanelFrame(toQt(*frame), m_panel->isVisible());
}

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
    if (usesIsland() && m_island)
        m_island->syncReveal();
}

void CaptionPanelController::setPanelFrame(const QRect& qtFrame, bool animate)
{
    if (m_animation)
        m_animation->stop();
    m_requested = qtFrame;
    if (!animate || !m_animated) {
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
        m_placing = true;
        m_panel->setGeometry(value.toRect());
        m_placing = false;
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CaptionPanelController::panelFrameChanged()
{
    if (!m_panel || placing() || usesIsland())
        return;
    const QRect now = m_panel->geometry();
    // The window manager places a window as it maps it: not the user's doing.
    if (!m_panel->windowHandle() || !m_panel->windowHandle()->isExposed()) {
        m_requested = now;
        return;
    }
    if (m_requested) {
        const QRect asked = *m_requested;
        const QPoint offset = now.topLeft() - asked.topLeft();
        const QPoint frameOffset = m_panel->frameGeometry().topLeft() - asked.topLeft();
        const bool sameSize = now.size() == asked.size();
        // The window manager's answer to our own request: the same size, put
        // where we asked either by its client area or by its frame.
        if (sameSize && (offset.manhattanLength() <= 1 || frameOffset.manhattanLength() <= 1))
            return;
    }
    m_requested = now;
    setUserAdjusted();
    saveFrame();
}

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
