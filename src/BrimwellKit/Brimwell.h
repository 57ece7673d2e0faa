#pragma once
// The notch presenter: shows three client widgets (an expanded view and two
// compact side views, left and right of the camera housing) in a borderless,
// non-activating panel at the top centre of one screen, animates them between
// hidden, compact and expanded, and keeps to its screen across display changes.
//
// Every operation runs on the main thread. expand/compact settle 0.4 s; a hide
// of a shown presentation closes it after a 0.25 s pause and a 0.15 s fade.
// Every operation is numbered: a conversion through hidden applies its target
// only if no later operation came in its 0.25 s pause, and a hide in that
// pause closes the panel like any hide.
#include "BrimwellKit/BrimwellHoverBehavior.h"
#include "BrimwellKit/BrimwellServices.h"
#include "BrimwellKit/BrimwellState.h"
#include "BrimwellKit/BrimwellStyle.h"
#include "BrimwellKit/BrimwellTransitionConfiguration.h"
#include "BrimwellKit/ScreenInfo.h"

#include <QObject>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

class Brimwell : public QObject {
    Q_OBJECT
    Q_PROPERTY(BrimwellState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QSizeF notchSize READ notchSize NOTIFY notchSizeChanged)
    Q_PROPERTY(double menubarHeight READ menubarHeight NOTIFY menubarHeightChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(bool disableCompactLeading READ disableCompactLeading WRITE setDisableCompactLeading NOTIFY disableCompactLeadingChanged)
    Q_PROPERTY(bool disableCompactTrailing READ disableCompactTrailing WRITE setDisableCompactTrailing NOTIFY disableCompactTrailingChanged)

public:
    using WidgetFactory = std::function<QWidget*()>;

    // Calls the factories once each (expanded, leading, trailing) and starts
    // following display changes. No panel is built.
    Brimwell(BrimwellHoverBehavior hover, BrimwellStyle style, WidgetFactory expanded, WidgetFactory compactLeading,
             WidgetFactory compactTrailing, BrimwellServices services = {}, QObject* parent = nullptr);
    // Only an expanded view: both compact sides are disabled, so compact() hides.
    Brimwell(BrimwellHoverBehavior hover, BrimwellStyle style, WidgetFactory expanded, BrimwellServices services = {},
             QObject* parent = nullptr);
    ~Brimwell() override;

    // Client settings, read at each operation or panel build.
    std::function<std::optional<ScreenInfo>()> fallbackScreen;
    std::function<void(BrimwellWindow&, const ScreenInfo&)> configureWindow;
    BrimwellTransitionConfiguration transitionConfiguration;

    BrimwellStyle style() const { return m_style; }
    BrimwellHoverBehavior hoverBehavior() const { return m_hover; }
    BrimwellStyle effectiveStyle(const ScreenInfo& screen) const;
    SpringCurve effectiveOpeningAnimation() const;
    SpringCurve effectiveClosingAnimation() const;
    SpringCurve effectiveConversionAnimation() const;

    BrimwellState state() const { return m_state; }
    // The animation of the latest change of state; the views animate with it.
    SpringCurve stateAnimation() const { return m_stateAnimation; }
    QSizeF notchSize() const { return m_notchSize; }
    double menubarHeight() const { return m_menubarHeight; }
    bool isHovering() const { return m_isHovering; }
    bool disableCompactLeading() const { return m_disableLeading; }
    bool disableCompactTrailing() const { return m_disableTrailing; }
    void setDisableCompactLeading(bool disabled);
    void setDisableCompactTrailing(bool disabled);
    std::optional<int> targetScreenID() const { return m_targetScreenID; }

    // The current panel; null before the first build and after a completed hide.
    BrimwellWindow* window() const { return m_window.get(); }
    ScreenInfoSource& screenSource() const { return *m_services.screens; }

    // The client's widgets. They live as long as the presenter; each panel
    // borrows them and gives them back when it closes.
    QWidget* expandedContent() const { return m_expanded; }
    QWidget* compactLeadingContent() const { return m_leading; }
    QWidget* compactTrailingContent() const { return m_trailing; }
    // Takes a client widget back from a closing panel.
    void shelve(QWidget* content);

    QCoro::Task<> expand(ScreenInfo screen);
    QCoro::Task<> compact(ScreenInfo screen);
    // Returns once the panel is closed, at once when already hidden, and when a
    // later expand or compact cancels its close.
    QCoro::Task<> hide();

    QCoro::Task<> expand(ScreenInfo screen, bool skipHide);
    QCoro::Task<> compact(ScreenInfo screen, bool skipHide);
    // Starts a hide; `completion` runs once the panel is closed (or at once when
    // already hidden), `cancelled` when a later expand or compact cancels the close.
    void startHide(std::function<void()> completion, std::function<void()> cancelled = {});

    // The pointer entered (true) or left (false) the drawn content.
    void updateHoverState(bool hovering);

Q_SIGNALS:
    void stateChanged(BrimwellState state);
    void notchSizeChanged(QSizeF size);
    void menubarHeightChanged(double height);
    void isHoveringChanged(bool hovering);
    void disableCompactLeadingChanged(bool disabled);
    void disableCompactTrailingChanged(bool disabled);
    // A panel was built or dropped.
    void windowChanged();

private:
    struct PendingClose;

    QCoro::Task<> present(BrimwellState target, ScreenInfo screen, bool skipHide);
    QCoro::Task<> runConversion(BrimwellState target, bool skipHide, quint64 serial);
    QCoro::Task<> runClose(std::shared_ptr<PendingClose> close, std::function<void()> completion);
    QCoro::Task<> retryHide(std::function<void()> completion, std::function<void()> cancelled);
    QCoro::Task<> fadeOutWindow();
    void initializeWindow(const ScreenInfo& screen, bool orderFront);
    void deinitializeWindow();
    void showWindow();
    void cancelPendingClose();
    bool conversionPaused() const;
    void setState(BrimwellState state, const SpringCurve& animation);
    void onScreenParametersChanged();

    BrimwellServices m_services;
    BrimwellStyle m_style;
    BrimwellHoverBehavior m_hover;
    std::unique_ptr<QWidget> m_shelf; // parent of the client widgets while no panel holds them
    QWidget* m_expanded = nullptr;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;

    std::unique_ptr<BrimwellWindow> m_window;
    std::optional<int> m_targetScreenID;
    BrimwellState m_state = BrimwellState::Hidden;
    SpringCurve m_stateAnimation;
    QSizeF m_notchSize;
    double m_menubarHeight = 0;
    bool m_isHovering = false;
    bool m_disableLeading = false;
    bool m_disableTrailing = false;

    quint64 m_operationSerial = 0;
    std::optional<quint64> m_pausedConversion; // serial of a conversion in its pause
    std::shared_ptr<PendingClose> m_pendingClose;
};
