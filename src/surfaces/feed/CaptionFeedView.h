#pragma once
// The one caption view of every surface: an error or information banner, the
// paused banner and the caption slab, top to bottom; in island mode while the
// island is collapsed (and not hosted in it), the idle pill instead. A slot at
// the slab's top-trailing corner (below the banners, whose buttons it would
// cover) holds the toolbar, shown only while the pointer is over the feed, the
// settings card is open or a toolbar control has focus; while it shows, the
// slab keeps its caption lines clear of it.
//
// It reads the session object (which must outlive it) through its change
// signals only, acts on it from the toolbar and the banners' buttons, and asks
// the surfaces for a reveal check or an appearance change through its own
// signals.
// Main thread.
#include "session/records/CaptionBanner.h"
#include "surfaces/feed/CaptionBannerBar.h"
#include "surfaces/feed/CaptionFeedToolbar.h"
#include "surfaces/feed/CaptionRowModel.h"
#include "surfaces/rules/CaptionFeedLayout.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class CaptionIdleView;
class CaptionSlabView;
class CaptionState;
class DraftTranslator;
class QGraphicsOpacityEffect;
class QVariantAnimation;

class CaptionFeedView : public QWidget {
    Q_OBJECT
public:
    // The desktop panel hosts it with (false, 15); an open island with (true, its inset).
    CaptionFeedView(CaptionState& state, bool hostedInNotch, qreal hostSideInset, QWidget* parent = nullptr);
    ~CaptionFeedView() override;

    CaptionState& state() const { return m_state; }
    bool hostedInNotch() const { return m_hostedInNotch; }
    bool isIsland() const;
    CaptionFeedLayout::Host host() const;
    CaptionRowModel::Inputs rowInputs() const;

    // The parts, for hosts and tests (null when not shown).
    CaptionBannerBar* banner() const { return m_banner; }
    CaptionBannerBar* pausedBanner() const { return m_pausedBanner; }
    CaptionSlabView* slab() const { return m_slab; }
    CaptionIdleView* idleView() const { return m_idle; }
    QWidget* content() const { return m_content; }
    bool showsIdle() const;

    // The toolbar (pause, stop, compact, settings) in its slot at the top-trailing corner.
    using ToolbarAction = CaptionFeedToolbar::Action;
    QWidget* toolbarSlot() const { return m_toolbarSlot; }
    CaptionFeedToolbar* toolbar() const { return m_toolbar; }
    // Which toolbar button has the keyboard focus; while one has, the toolbar stays shown.
    std::optional<ToolbarAction> toolbarFocus() const;
    bool toolbarPresent() const;
    bool toolbarActive() const;
    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    // The settings card: open or closed, mirrored into the session's islandSettingsOpen.
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool open);

    // Every translation of the session, one per line, and the copy of it.
    QString allTranslations() const;
    bool copyAll();
    // The feed's own menu ("复制全部译文").
    QMenu* makeMenu();

    // The draft hook; the session never configures a draft translation, so it stays idle.
    void setDraftTranslator(std::shared_ptr<DraftTranslator> translator);

    // Jumps every running transition to its end (for still pictures).
    void finishTransitions();

Q_SIGNALS:
    // On showing, and after a change of the chunk count, the pending texts, the
    // pause or the banner's text.
    void revealCheckWanted();
    // After a change of the UI language (never for the initial value).
    void appearanceWanted();
    // The banner's action button and the paused banner's button (the feed
    // itself then calls the session's performBanner() and resume()).
    void bannerActionRequested(CaptionBanner::Action action);
    void resumeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectState();
    void refresh();
    void refreshBanners(bool animate);
    void refreshToolbar();
    void refreshIdle();
    void switchContent(bool idle);
    void layOutChildren();
    void noteRevealInputs();
    void retranslate();

    CaptionState& m_state;
    const bool m_hostedInNotch;
    const qreal m_hostSideInset;

    QWidget* m_content = nullptr;
    QWidget* m_bannerHolder = nullptr;
    QPointer<CaptionBannerBar> m_banner;
    QPointer<CaptionBannerBar> m_pausedBanner;
    CaptionSlabView* m_slab = nullptr;
    CaptionIdleView* m_idle = nullptr;
    QWidget* m_toolbarSlot = nullptr;
    CaptionFeedToolbar* m_toolbar = nullptr;
    QGraphicsOpacityEffect* m_contentFade = nullptr;
    QVariantAnimation* m_contentEntry = nullptr;
    double m_contentOffset = 0;

    bool m_hovering = false;
    bool m_showSettings = false;
    bool m_toolbarFocused = false;
    QMetaObject::Connection m_focusWatch; // the application's focus changes
    bool m_layingOut = false;
    std::optional<bool> m_shownIdle;
    std::shared_ptr<DraftTranslator> m_draftTranslator;

    // What the feed's and its content's backgrounds were last drawn from.
    struct BackgroundLook {
        std::optional<double> radius;
        bool filled = false;
        double opacity = 1;
        bool operator==(const BackgroundLook&) const = default;
    };
    std::optional<BackgroundLook> m_background;

    // What the reveal check last saw.
    qsizetype m_chunkCount = 0;
    std::optional<QString> m_bannerText;
};
