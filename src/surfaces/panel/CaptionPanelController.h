#pragma once
// Shows, hides, restyles and places the caption surface. On the desktop it owns
// one panel (titled or compact, see CaptionKeyboardPanel) hosting the caption
// feed, placed over the window that plays the sound (CaptionPanelPlacement).
// Every operation decides on CaptionSurfaceChoice::usesIsland first. The island
// is drawn by the notch kit (IslandNotchController, plugged in through
// setIslandEngine(), which gets the island branches) unless "islandEngine" is
// "panel": then the controller draws it in its own borderless panel at the top
// centre of the island screen, a pill that opens into the feed (see
// islandFrame). That panel is shown only while it is wanted (show() until
// hide()): the feed's reveal checks during the hide's collapse leave it alone.
//
// A move or resize counts as the user's ("captionUserAdjusted", which stops
// automatic placement) only when none of our placements is pending and the
// frame differs from the one we last asked for, the window manager's frame
// offset allowed. Desktop frames are kept under "caption-panel" (titled) and
// "caption-panel-compact" and restored onto a present screen only. Main thread.
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/panel/AudioSourceWindow.h"
#include "surfaces/panel/CaptionKeyboardPanel.h"
#include "surfaces/panel/PanelFrameRequests.h"
#include "surfaces/panel/PanelScreens.h"
#include "surfaces/island/CaptionIslandEngine.h"
#include "surfaces/island/IslandDisplayContext.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;
class IslandPanelView;
class QEasingCurve;
class QVariantAnimation;
class ScreenInfoSource;

class CaptionPanelController : public QObject {
    Q_OBJECT
public:
    // Over CaptionState::shared(), the sound server, the X11 window list and Qt's screens.
    static CaptionPanelController& shared();
    CaptionPanelController(CaptionState& state, std::unique_ptr<AudioSourceWindow> source,
                           std::unique_ptr<PanelScreens> screens, QObject* parent = nullptr);
    ~CaptionPanelController() override;

    CaptionKeyboardPanel* panel() const { return m_panel; }
    CaptionFeedView* feed() const { return m_feed; }
    bool placing() const;
    std::optional<QRectF> lastSourceFrame() const { return m_lastSourceFrame; }
    bool usesIsland() const;
    void setIslandEngine(std::shared_ptr<CaptionIslandEngine> engine);
    CaptionIslandEngine* islandEngine() const { return m_island.get(); }
    // The screens the island is drawn on (Qt's unless set).
    void setIslandScreens(ScreenInfoSource* screens) { m_islandScreens = screens; }
    // The surface is the island drawn by the notch kit.
    bool kitIsland() const;
    // Placements of a visible panel glide (off in tests that read frames at once).
    void setAnimated(bool animated) { m_animated = animated; }

    void show();
    void hide();
    void toggleVisible();
    void switchSurface(bool showIfRunning, bool force);
    // Keeping captions out of screen sharing is not possible on X11 or Wayland:
    // nothing changes and nothing claims it did.
    void applySharing() {}
    static bool screenShareExclusionAvailable() { return false; }
    void applyAppearance();
    void applyWidthSelection();
    void place(bool force);
    void followSourceIfMoved();
    void syncIslandReveal();
    // Caption activity reported by the session: the island's collapse timer restarts.
    void noteIslandActivity();

    // The panel-drawn island.
    IslandDisplayContext& islandDisplay() { return m_islandDisplay; }
    IslandPanelView* islandView() const;
    bool revealed() const { return m_revealed; }
    bool islandWanted() const { return m_islandWanted; }
    // Its frame, open or collapsed, on the island screen (kit coordinates; the
    // zero rectangle without screens). Updates islandDisplay().
    QRectF islandFrame(bool expanded);
    // Re-frames the visible island at once for its reveal state.
    void refreshIslandFrame();
    static QString autosaveName(CaptionKeyboardPanel::Kind kind);

private:
    void build();
    void dropPanel();
    bool userAdjusted() const;
    void setUserAdjusted();
    void setPanelFrame(const QRect& qtFrame, bool animate);
    void setIslandFrame(bool expanded, bool animate, int durationMs, const QEasingCurve& curve,
                        bool thenHide = false);
    QCoro::Task<> finishIslandAnimation(int durationMs, quint64 generation, bool thenHide);
    void revealStep(bool animate);
    void collapseThenHide();
    void panelFrameChanged();
    void saveFrame();
    std::optional<QRect> restoredFrame(CaptionKeyboardPanel::Kind kind) const;
    QRectF toPlacement(const QRect& qtFrame) const;
    QRect toQt(const QRectF& frame) const;

    CaptionState& m_state;
    std::unique_ptr<AudioSourceWindow> m_source;
    std::unique_ptr<PanelScreens> m_screens;
    std::shared_ptr<CaptionIslandEngine> m_island;
    ScreenInfoSource* m_islandScreens = nullptr;
    QPointer<CaptionKeyboardPanel> m_panel;
    QPointer<CaptionFeedView> m_feed;
    QPointer<IslandPanelView> m_islandView;
    IslandDisplayContext m_islandDisplay;
    bool m_builtIsland = false;
    bool m_revealed = false;
    bool m_islandWanted = false; // show() sets it, hide() clears it
    quint64 m_islandAnimationGen = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QPointer<QVariantAnimation> m_animation;
    std::optional<QRectF> m_lastSourceFrame;
    PanelFrameRequests m_requests;
    bool m_placing = false;
    bool m_animated = true;
};
