#pragma once
// The island drawn by the notch kit: one presenter (built on the first sync
// while the island is wanted, kept for the life of the process) that is only
// ever asked to expand or hide. The open island and its collapsed pill are both
// IslandExpandedView; the controller sizes the kit's window around it, growing
// at once and shrinking 0.38 s later, and collapses the island after 4, 8 or
// 16 s without caption activity (dormancy).
//
// Window rules on X11: kept above other windows (the kit's panel states);
// mouse tracking on; while collapsed every click passes through (an empty
// input region, the window is not re-created); the frame computed in the kit's
// coordinates and set only when it differs. Nothing keeps the island out of
// screen sharing on Linux, so nothing is set or claimed for it.
//
// All waits are on the injected Clock. Main thread only.
#include "BrimwellKit/BrimwellServices.h"
#include "BrimwellKit/ScreenInfo.h"
#include "surfaces/island/CaptionIslandEngine.h"
#include "surfaces/island/IslandDisplayContext.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class Brimwell;
class BrimwellWindow;
class CaptionState;
class Clock;
class IslandExpandedView;
class ScreenInfoSource;
class SettingsStore;

class IslandNotchController final : public QObject, public CaptionIslandEngine {
    Q_OBJECT
public:
    // Over CaptionState::shared(), Qt's screens and the system clock.
    static IslandNotchController& shared();
    // `kit` may replace the presenter's panels (tests); its screens and sleep
    // are always `screens` and `clock`.
    IslandNotchController(CaptionState& state, ScreenInfoSource& screens, Clock& clock, BrimwellServices kit = {},
                          QObject* parent = nullptr);
    ~IslandNotchController() override;

    // The notch-kit island is the engine unless "islandEngine" is exactly "panel".
    static bool enabled(const SettingsStore& settings);
    bool enabled() const;

    bool visible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool expanded() const { return m_expanded; }
    bool shown() const { return m_shown; }
    IslandDisplayContext& display() { return m_display; }
    Brimwell* notch() const { return m_notch.get(); }
    IslandExpandedView* expandedView() const { return m_view; }
    QSizeF lastContentSize() const { return m_lastContentSize; }
    // Whether an island is on screen, for the collapse timer.
    bool surfaceVisible() const;

    void sync(bool force) override;
    void hide() override;
    void applyWindowPolicy() override;
    void resizeToContent() override;
    void noteActivity() override;
    void setPanelIslandVisible(std::function<bool()> query) override { m_panelIslandVisible = std::move(query); }

    // The window rules for `window` on `screen` (the presenter's window hook).
    void applyWindowPolicy(BrimwellWindow& window, const ScreenInfo& screen);
    // The window's frame for the current content on `screen` (kit coordinates).
    QRectF windowFrame(const ScreenInfo& screen) const;

Q_SIGNALS:
    // Each application of the window rules, with the frame they asked for.
    void windowPolicyApplied(QRectF frame);

private:
    void make();
    std::optional<ScreenInfo> selectedScreen() const;
    std::optional<ScreenInfo> panelScreen() const;
    QSizeF contentSizeFor(const ScreenInfo& screen) const;
    QCoro::Task<> runSync(Brimwell* notch, ScreenInfo screen);
    QCoro::Task<> runDeferredShrink(quint64 generation);
    QCoro::Task<> runDormancy(quint64 generation);
    QCoro::Task<> runHide(Brimwell* notch);

    CaptionState& m_state;
    ScreenInfoSource& m_screens;
    Clock& m_clock;
    BrimwellServices m_kit;
    std::unique_ptr<Brimwell> m_notch;
    IslandDisplayContext m_display;
    QPointer<IslandExpandedView> m_view;
    std::function<bool()> m_panelIslandVisible;
    bool m_visible = false;
    bool m_expanded = false;
    bool m_shown = false;
    quint64 m_resizeGen = 0;
    quint64 m_dormancyGen = 0;    // a hide, or activity with no collapse, cancels the waiting collapse
    std::optional<quint64> m_dormancyWaiter; // the generation of the collapse waiting now
    double m_dormantAt = 0;       // when it collapses (clock uptime), moved on by each activity
    double m_dormancyWakesAt = 0; // when the waiting collapse looks next
    QSizeF m_lastContentSize;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
