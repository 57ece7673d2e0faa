#pragma once
// Shows, hides, restyles and places the caption surface. On the desktop it owns
// one panel (titled or compact, see CaptionKeyboardPanel) hosting the caption
// feed, placed over the window that plays the sound (CaptionPanelPlacement).
// Every operation decides on CaptionSurfaceChoice::usesIsland first; the island
// engine plugs in through setIslandEngine() and gets the island branches.
//
// A move or resize counts as the user's ("captionUserAdjusted", which stops
// automatic placement) only when none of our placements is pending and the
// frame differs from the one we last asked for, the window manager's frame
// offset allowed. Desktop frames are kept under "caption-panel" (titled) and
// "caption-panel-compact" and restored onto a present screen only. Main thread.
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/panel/AudioSourceWindow.h"
#include "surfaces/panel/CaptionKeyboardPanel.h"
#include "surfaces/panel/PanelScreens.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>

class CaptionState;
class QVariantAnimation;

// What the island surface does for the controller (built with the island).
class CaptionIslandEngine {
public:
    virtual ~CaptionIslandEngine() = default;
    virtual bool visible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void sync(bool force) = 0;
    virtual void applyAppearance() = 0;
    virtual void resizeToContent() = 0;
    virtual void syncReveal() = 0;
};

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
    void setIslandEngine(std::shared_ptr<CaptionIslandEngine> engine) { m_island = std::move(engine); }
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

    static QString autosaveName(CaptionKeyboardPanel::Kind kind);

private:
    void build();
    void dropPanel();
    bool userAdjusted() const;
    void setUserAdjusted();
    void setPanelFrame(const QRect& qtFrame, bool animate);
    void panelFrameChanged();
    void saveFrame();
    std::optional<QRect> restoredFrame(CaptionKeyboardPanel::Kind kind) const;
    QRectF toPlacement(const QRect& qtFrame) const;
    QRect toQt(const QRectF& frame) const;

    CaptionState& m_state;
    std::unique_ptr<AudioSourceWindow> m_source;
    std::unique_ptr<PanelScreens> m_screens;
    std::shared_ptr<CaptionIslandEngine> m_island;
    QPointer<CaptionKeyboardPanel> m_panel;
    QPointer<CaptionFeedView> m_feed;
    QPointer<QVariantAnimation> m_animation;
    std::optional<QRectF> m_lastSourceFrame;
    std::optional<QRect> m_requested; // the frame we last asked for
    bool m_placing = false;
    bool m_animated = true;
};
