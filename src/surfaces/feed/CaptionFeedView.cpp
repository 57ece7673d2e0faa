/*
 * Shows the session's captions as a feed. A content column stacks banners above the caption slab;
 * an idle view takes its place when there is nothing to show; a toolbar sits over the slab's
 * top-trailing corner. CaptionFeedLayout decides idle or not, radius, fill and toolbar presence
 * from host(), and rowInputs() gathers the slab's data. Session signals call refresh(), which
 * switches content, passes rows to the slab, reconciles banners and updates the toolbar and idle
 * look. Some signals also emit revealCheckWanted. layOutChildren() places children and tells the
 * slab which area the active toolbar covers. m_showSettings is kept in step with the session's
 * island flag and the toolbar's popover.
 */
#include "surfaces/feed/CaptionFeedView.h"

#include "BrimwellKit/SpringCurve.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"
#include "surfaces/feed/CaptionBannerBar.h"
#include "surfaces/feed/CaptionClipboard.h"
#include "surfaces/feed/CaptionCopyMenu.h"
#include "surfaces/feed/CaptionIdleView.h"
#include "surfaces/feed/CaptionSlabView.h"
#include "surfaces/rules/CaptionSurfaceChoice.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The session keeps every chunk; the feed looks at the newest ones only.
constexpr qsizetype kVisibleChunks = 120;

// The feed's content: banners above the slab, on notchBackground in an island.
class FeedContent : public QWidget {
public:
    // The filled callback is asked on each paint, so the fill follows the current host without a
    // stored copy.
    FeedContent(std::function<bool()> filled, QWidget* parent) : QWidget(parent), m_filled(std::move(filled)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // When the layout says the content is not filled, this widget stays transparent and the
        // view's own rounded background shows through.
        if (m_filled())
            QPainter(this).fillRect(rect(), VTColor::notchBackground().resolve(this));
    }

private:
    std::function<bool()> m_filled;
};

// Returns source strings; the caller translates them with L10n::tr. An enum value outside the
// cases gives an empty string.
QString actionTitle(CaptionBanner::Action action)
{
    switch (action) {
    case CaptionBanner::Action::login: return QStringLiteral("登录");
    case CaptionBanner::Action::retry: return QStringLiteral("重试");
    case CaptionBanner::Action::openSettings: return QStringLiteral("打开系统设置");
    case CaptionBanner::Action::chooseFolder: return QStringLiteral("选择其他文件夹");
    }
    return {};
}

const SpringCurve& entrySpring()
{
    // A spring of its own for the content's entry, separate from the banners' spring.
    static const SpringCurve spring(0.48, 0.86);
    return spring;
}

// As a custom easing function: see CaptionBannerBar.
qreal entryEasing(qreal progress)
{
    return entrySpring().eased(progress);
}
} // namespace

CaptionFeedView::CaptionFeedView(CaptionState& state, bool hostedInNotch, qreal hostSideInset, QWidget* parent)
    : QWidget(parent), m_state(state), m_hostedInNotch(hostedInNotch), m_hostSideInset(hostSideInset)
{
    // The column stacks the banner holder on top and the slab below it, with the slab taking all
    // the stretch.
    m_content = new FeedContent([this] { return CaptionFeedLayout::contentFilled(host()); }, this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bannerHolder = new QWidget(m_content);
    auto* banners = new QVBoxLayout(m_bannerHolder);
    banners->setContentsMargins(0, 0, 0, 0);
    banners->setSpacing(0);
    column->addWidget(m_bannerHolder);
    // Watching the holder and the slab lets eventFilter move the toolbar whenever a banner changes
    // their size or position.
    m_bannerHolder->installEventFilter(this);
    m_slab = new CaptionSlabView(
        [this](double size, QFont::Weight weight) {
            // Caption sizes are device-independent pixels, as every size of the design system.
            QFont font = m_state.captionFont(size, weight);
            // The pixel size overrides whatever size captionFont set and is at least 1; for
            // example, 0.4 becomes 1 and 15.6 becomes 16.
            font.setPixelSize(std::max(1, qRound(size)));
            return font;
        },
        [this] { return allTranslations(); }, m_content);
    column->addWidget(m_slab, 1);
    m_slab->installEventFilter(this);

    // The idle view and the toolbar slot are direct children outside any layout; layOutChildren()
    // places them.
    m_idle = new CaptionIdleView(this);
    m_toolbarSlot = new QWidget(this);
    auto* toolbarRow = new QHBoxLayout(m_toolbarSlot);
    toolbarRow->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new CaptionFeedToolbar(m_state, m_toolbarSlot);
    toolbarRow->addWidget(m_toolbar);
    connect(m_toolbar, &CaptionFeedToolbar::settingsPressed, this, [this] { setShowSettings(!m_showSettings); });
    connect(m_toolbar, &CaptionFeedToolbar::settingsDismissed, this, [this] { setShowSettings(false); });
    // refreshToolbar() fades the toolbar by finding this effect through graphicsEffect().
    auto* toolbarFade = new QGraphicsOpacityEffect(m_toolbarSlot);
    m_toolbarSlot->setGraphicsEffect(toolbarFade);
    // The handle is kept so the destructor can cut it. The toolbar counts as focused only while
    // the newly focused widget is inside the slot.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool focused = now && m_toolbarSlot->isAncestorOf(now);
        if (focused != m_toolbarFocused) {
            m_toolbarFocused = focused;
            refreshToolbar();
        }
    });

    // The banners' buttons act on the session, whichever surface hosts the feed.
    connect(this, &CaptionFeedView::bannerActionRequested, this,
            [this](CaptionBanner::Action action) { m_state.performBanner(action); });
    connect(this, &CaptionFeedView::resumeRequested, this, [this] { m_state.resume(); });

    // retranslate() already refreshes once. m_chunkCount and m_bannerText are then taken from the
    // current state, so later signals emit revealCheckWanted only for real changes.
    retranslate();
    connectState();
    m_chunkCount = m_state.chunks().size();
    if (const auto banner = m_state.errorBanner())
        m_bannerText = banner->text;
    refresh();
    // Construction never leaves an entry or a banner slide running.
    finishTransitions();
}

CaptionFeedView::~CaptionFeedView()
{
    // Deleting the children below (a focused one among them) changes the
    // focus while this view is half gone.
    disconnect(m_focusWatch);
    // The card's popover closes with its toolbar below; this feed is gone by then.
    m_toolbar->disconnect(this);
    // A feed that goes away never keeps the island pinned open by its settings card.
    if (m_showSettings)
        m_state.setIslandSettingsOpen(false);
}

bool CaptionFeedView::isIsland() const
{
    return CaptionSurfaceChoice::usesIsland(m_state);
}

CaptionFeedLayout::Host CaptionFeedView::host() const
{
    return {isIsland(), m_state.islandExpanded(), m_hostedInNotch, m_state.compactCaptions(), m_hostSideInset};
}

CaptionRowModel::Inputs CaptionFeedView::rowInputs() const
{
    CaptionRowModel::Inputs in;
    const QList<CaptionChunk> chunks = m_state.chunks();
    // Only the newest 120 chunks go to the rows; with 150 chunks, mid(30) passes chunks 30 to 149.
    in.visibleChunks = chunks.size() > kVisibleChunks ? chunks.mid(chunks.size() - kVisibleChunks) : chunks;
    in.pendingEn = m_state.pendingEn();
    in.pendingDraft = m_state.pendingDraft();
    in.captionDisplay = m_state.captionDisplay();
    in.captionFontLevel = m_state.captionFontLevel();
    in.compactCaptions = m_state.compactCaptions();
    in.translationPaused = m_state.translationPaused();
    in.island = isIsland();
    in.hasBanner = m_state.errorBanner().has_value();
    in.paused = m_state.paused();
    in.running = m_state.running();
    in.audioStalled = m_state.audioStalled();
    in.silentTooLong = m_state.silentTooLong();
    in.status = m_state.status();
    return in;
}

void CaptionFeedView::connectState()
{
    CaptionState* s = &m_state;
    for (auto signal : {&CaptionState::captionDisplayChanged, &CaptionState::captionFontLevelChanged,
                        &CaptionState::captionFontFamilyChanged, &CaptionState::compactCaptionsChanged,
                        &CaptionState::translationPausedChanged, &CaptionState::effectiveModeChanged,
                        &CaptionState::captionSurfaceChanged, &CaptionState::runningChanged,
                        &CaptionState::audioStalledChanged, &CaptionState::silentTooLongChanged,
                        &CaptionState::statusChanged, &CaptionState::islandExpandedChanged,
                        &CaptionState::captionOpacityChanged})
        connect(s, signal, this, &CaptionFeedView::refresh);
    // A new audio level updates only the idle look, not the whole feed.
    connect(s, &CaptionState::audioLevelChanged, this, &CaptionFeedView::refreshIdle);

    // The changes the surfaces re-check the island's reveal for.
    connect(s, &CaptionState::chunksChanged, this, [this] {
        refresh();
        // Only a change in the chunk count asks for a reveal check; an edit that keeps the count
        // does not.
        if (m_state.chunks().size() != m_chunkCount) {
            m_chunkCount = m_state.chunks().size();
            Q_EMIT revealCheckWanted();
        }
    });
    for (auto signal : {&CaptionState::pendingEnChanged, &CaptionState::pendingDraftChanged,
                        &CaptionState::pausedChanged}) {
        connect(s, signal, this, [this] {
            refresh();
            Q_EMIT revealCheckWanted();
        });
    }
    connect(s, &CaptionState::errorBannerChanged, this, [this] {
        refresh();
        const auto banner = m_state.errorBanner();
        // Only the text is compared, so a banner with the same text but a different severity or
        // action does not ask for a reveal check.
        const std::optional<QString> text = banner ? std::optional(banner->text) : std::nullopt;
        if (text != m_bannerText) {
            m_bannerText = text;
            Q_EMIT revealCheckWanted();
        }
    });
    // Queued: the session switches the text lookups after telling its observers.
    connect(
        s, &CaptionState::uiLanguageChanged, this,
        [this] {
            retranslate();
            Q_EMIT appearanceWanted();
        },
        Qt::QueuedConnection);
}

void CaptionFeedView::retranslate()
{
    m_content->setAccessibleName(L10n::tr(QStringLiteral("Vantorel 字幕")));
    // Banners carry looked-up texts: build them again in the new language.
    for (CaptionBannerBar* bar : {m_banner.data(), m_pausedBanner.data()}) {
        if (bar)
            delete bar;
    }
    refresh();
    finishTransitions();
}

void CaptionFeedView::refresh()
{
    const CaptionFeedLayout::Host h = host();
    switchContent(CaptionFeedLayout::showsIdle(h));
    m_slab->show(rowInputs(), CaptionFeedLayout::slabSideInset(h));
    // Banners slide only while the view is visible; otherwise they appear or go at once.
    refreshBanners(isVisible());
    refreshToolbar();
    refreshIdle();
    // The backgrounds repaint only when their look changes; the rows repaint themselves.
    const BackgroundLook look{CaptionFeedLayout::backgroundRadius(h), CaptionFeedLayout::contentFilled(h),
                              m_state.captionOpacity()};
    // Comparing the whole look means that, for example, a new opacity alone repaints both the
    // content and this view.
    if (look != m_background) {
        m_background = look;
        m_content->update();
        update();
    }
}

void CaptionFeedView::refreshBanners(bool animate)
{
    auto* column = static_cast<QVBoxLayout*>(m_bannerHolder->layout());
    // The member is cleared before the old bar leaves, so a new banner can be built in the same
    // pass while the old one slides out and deletes itself; without animation it is deleted at
    // once.
    auto dismiss = [animate](QPointer<CaptionBannerBar>& bar) {
        if (!bar)
            return;
        CaptionBannerBar* leaving = bar;
        bar = nullptr;
        if (animate)
            leaving->slideOut();
        else
            delete leaving;
    };

    const std::optional<CaptionBanner> banner = m_state.errorBanner();
    // The bar keeps a copy of the banner it shows; any difference from the session's current
    // banner replaces the bar.
    if (m_banner && (!banner || m_banner->property("vtBanner").value<CaptionBanner>() != *banner))
        dismiss(m_banner);
    if (banner && !m_banner) {
        const bool error = banner->severity == CaptionBanner::Severity::error;
        CaptionBannerBar::Look look;
        look.symbol = error ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("info.circle.fill");
        look.symbolColour = error ? &VTColor::warning() : &VTColor::textSecondary();
        look.text = banner->text; // already looked up by the session
        if (banner->action)
            look.actionTitle = L10n::tr(actionTitle(*banner->action));
        // Error banners can always be closed; the paused banner below has no close button.
        look.closable = true;
        m_banner = new CaptionBannerBar(look, m_bannerHolder);
        // This stored copy is what the comparison above reads on the next refresh.
        m_banner->setProperty("vtBanner", QVariant::fromValue(*banner));
        const std::optional<CaptionBanner::Action> action = banner->action;
        // The action is captured when the bar is built; a press with no action emits nothing.
        connect(m_banner, &CaptionBannerBar::actionPressed, this, [this, action] {
            if (action)
                Q_EMIT bannerActionRequested(*action);
        });
        // Closing only clears the banner; its action never runs.
        connect(m_banner, &CaptionBannerBar::closePressed, this, [this] { m_state.setErrorBanner(std::nullopt); });
        // Inserted at the top, so the error banner sits above the paused banner.
        column->insertWidget(0, m_banner);
        if (animate)
            m_banner->slideIn();
    }

    // The paused banner follows the session's paused state; resumeRequested is wired to the
    // session's resume() in the constructor.
    if (!m_state.paused()) {
        dismiss(m_pausedBanner);
    } else if (!m_pausedBanner) {
        CaptionBannerBar::Look look;
        look.symbol = QStringLiteral("pause.circle.fill");
        look.symbolColour = &VTColor::textSecondary();
        look.text = L10n::tr(QStringLiteral("已暂停 · 声音不再记录"));
        look.actionTitle = L10n::tr(QStringLiteral("继续"));
        look.actionAccessibleName = L10n::tr(QStringLiteral("继续字幕"));
        m_pausedBanner = new CaptionBannerBar(look, m_bannerHolder);
        connect(m_pausedBanner, &CaptionBannerBar::actionPressed, this, &CaptionFeedView::resumeRequested);
        // Below the banner (and below a banner still sliding out).
        column->addWidget(m_pausedBanner);
        if (animate)
            m_pausedBanner->slideIn();
    }
}

void CaptionFeedView::switchContent(bool idle)
{
    // Does nothing when the requested content is already shown.
    if (m_shownIdle == idle)
        return;
    // The first switch, a switch to idle, and any switch while hidden happen without animation.
    const bool first = !m_shownIdle.has_value();
    m_shownIdle = idle;
    m_idle->setVisible(idle);
    m_content->setVisible(!idle);
    // Raising keeps the toolbar stacked above both the content and the idle view after either is
    // shown.
    m_toolbarSlot->raise();
    if (idle || first || !isVisible())
        return;
    // The content comes in from 10 points above, fading in.
    if (!m_contentFade) {
        // The fade effect is made once per entry; the finish handler below removes it.
        m_contentFade = new QGraphicsOpacityEffect(m_content);
        m_content->setGraphicsEffect(m_contentFade);
    }
    // Deleting the previous entry animation stops it, so two entries never run at once.
    delete m_contentEntry;
    m_contentEntry = new QVariantAnimation(this);
    m_contentEntry->setStartValue(0.0);
    m_contentEntry->setEndValue(1.0);
    m_contentEntry->setDuration(entrySpring().durationMs());
    QEasingCurve easing;
    easing.setCustomType(entryEasing);
    m_contentEntry->setEasingCurve(easing);
    connect(m_contentEntry, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double progress = v.toDouble();
        // The offset runs from -10 to 0; for example, progress 0.3 gives -7.
        m_contentOffset = -10 * (1 - progress);
        if (m_contentFade)
            m_contentFade->setOpacity(std::clamp(progress, 0.0, 1.0));
        layOutChildren();
    });
    connect(m_contentEntry, &QVariantAnimation::finished, this, [this] {
        m_contentOffset = 0;
        // Removing the effect deletes it, so the pointer is cleared to match.
        m_content->setGraphicsEffect(nullptr);
        m_contentFade = nullptr;
        layOutChildren();
    });
    m_contentEntry->start();
}

void CaptionFeedView::finishTransitions()
{
    // Jumping to the end emits the final value and the finished signal, so the offset returns to 0
    // and the fade effect is removed.
    if (m_contentEntry && m_contentEntry->state() == QAbstractAnimation::Running)
        m_contentEntry->setCurrentTime(m_contentEntry->duration());
    // Finds every bar under the holder, including ones already sliding out; those then hide and
    // delete themselves.
    for (CaptionBannerBar* bar : m_bannerHolder->findChildren<CaptionBannerBar*>())
        bar->finish();
}

bool CaptionFeedView::showsIdle() const
{
    // False before the first switch.
    return m_shownIdle.value_or(false);
}

void CaptionFeedView::refreshToolbar()
{
    const bool present = CaptionFeedLayout::toolbarPresent(host());
    const bool active = toolbarActive();
    // Presence decides visibility. Activity decides opacity and mouse input: an inactive toolbar
    // stays in place but is invisible and lets clicks through.
    m_toolbarSlot->setVisible(present);
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_toolbarSlot->graphicsEffect()))
        fade->setOpacity(active ? 1 : 0);
    m_toolbarSlot->setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    layOutChildren();
}

void CaptionFeedView::refreshIdle()
{
    m_idle->setLook(CaptionFeedLayout::idleLook(m_state.running(), m_state.silentTooLong(), m_state.audioStalled(),
                                                m_state.audioLevel()));
}

bool CaptionFeedView::toolbarPresent() const
{
    return CaptionFeedLayout::toolbarPresent(host());
}

bool CaptionFeedView::toolbarActive() const
{
    // Active only when present and when the layout rule grants it from hovering, the open settings
    // card or keyboard focus.
    return toolbarPresent() && CaptionFeedLayout::toolbarActive(m_hovering, m_showSettings, m_toolbarFocused);
}

std::optional<CaptionFeedView::ToolbarAction> CaptionFeedView::toolbarFocus() const
{
    return m_toolbar->focusedAction();
}

void CaptionFeedView::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    refreshToolbar();
}

void CaptionFeedView::setShowSettings(bool open)
{
    if (open == m_showSettings)
        return;
    m_showSettings = open;
    // The order is the session's island flag first, then the popover, then the toolbar's look.
    // When the popover dismissed itself it is already closed, so the toolbar call does nothing.
    m_state.setIslandSettingsOpen(open);
    m_toolbar->setSettingsOpen(open);
    refreshToolbar();
}

QString CaptionFeedView::allTranslations() const
{
    // Copies from every chunk the session keeps, not only the 120 shown.
    return CaptionRowModel::copyAllText(m_state.chunks());
}

bool CaptionFeedView::copyAll()
{
    return CaptionClipboard::copy(allTranslations());
}

QMenu* CaptionFeedView::makeMenu()
{
    return CaptionCopyMenu::feedMenu(allTranslations(), this);
}

void CaptionFeedView::setDraftTranslator(std::shared_ptr<DraftTranslator> translator)
{
    m_draftTranslator = std::move(translator);
}

void CaptionFeedView::layOutChildren()
{
    // The idle view fills the view; the content is shifted down by the entry offset (negative
    // while it slides in).
    m_idle->setGeometry(rect());
    m_content->setGeometry(rect().translated(0, qRound(m_contentOffset)));
    // Top-trailing on the slab as it really lies (below any banner, so the
    // banners' own buttons stay within reach). While the toolbar shows, the
    // slab keeps its text clear of the capsule, whatever the font size; while
    // it is hidden the captions have the whole width.
    const bool content = m_content->isVisibleTo(this);
    // The slab's top-left in view coordinates; it is (0, 0) while the content is hidden.
    const QPoint slabAt = content ? m_content->pos() + m_slab->pos() : QPoint();
    const QSize slot = m_toolbarSlot->sizeHint();
    // Right-aligned at the slab's top edge, and never placed above the view's top.
    m_toolbarSlot->setGeometry(width() - slot.width(), std::max(0, slabAt.y()), slot.width(), slot.height());
    QRect reserve;
    // The slab keeps clear of the capsule only while the content shows and the toolbar is visible
    // and active; an empty rectangle gives the captions the full width.
    if (content && m_toolbarSlot->isVisibleTo(this) && toolbarActive()) {
        const QRect capsule = m_toolbar->capsuleRect().translated(m_toolbarSlot->pos() + m_toolbar->pos());
        // Converts the capsule from view coordinates to the slab's coordinates.
        reserve = capsule.translated(-slabAt);
    }
    m_slab->setTrailingReserve(reserve);
}

bool CaptionFeedView::eventFilter(QObject* watched, QEvent* event)
{
    // Banners slide in and out and the slab moves with them: the toolbar follows.
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    // Laying out moves the content and the slab, which raises more resize and move events;
    // m_layingOut stops that from recursing.
    if ((watched == m_bannerHolder || watched == m_slab) && moved && !m_layingOut) {
        m_layingOut = true;
        layOutChildren();
        m_layingOut = false;
    }
    return QWidget::eventFilter(watched, event);
}

void CaptionFeedView::paintEvent(QPaintEvent*)
{
    const std::optional<double> radius = CaptionFeedLayout::backgroundRadius(host());
    // Without a radius from the layout, no background is painted and the view stays transparent.
    if (!radius)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = VTColor::notchBackground().resolve(this);
    // The session's opacity is clamped to the range 0 to 1 and multiplies the theme colour's own
    // alpha.
    fill.setAlphaF(fill.alphaF() * std::clamp(m_state.captionOpacity(), 0.0, 1.0));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), *radius, *radius);
    painter.fillPath(path, fill);
}

void CaptionFeedView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutChildren();
}

void CaptionFeedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the view asks the surfaces to check the island's reveal again.
    Q_EMIT revealCheckWanted();
}

void CaptionFeedView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A feed that goes away never keeps the island pinned open by its settings card.
    m_showSettings = false;
    m_state.setIslandSettingsOpen(false);
    m_toolbar->setSettingsOpen(false);
    refreshToolbar();
}

void CaptionFeedView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void CaptionFeedView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void CaptionFeedView::contextMenuEvent(QContextMenuEvent* event)
{
    // On the idle view there is no copy menu; the event gets the default handling.
    if (showsIdle())
        return QWidget::contextMenuEvent(event);
    QMenu* menu = makeMenu();
    // The menu deletes itself when it closes; popup() returns at once, without waiting for a
    // choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
