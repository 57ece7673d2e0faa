#pragma once
// The real panel: a frameless, translucent window without a shadow, shown
// without taking the focus (a click still gives it the focus), above other
// windows on every desktop and off the taskbar and pager. Clicks outside the
// drawn outline pass to the windows beneath. It hosts the drawn content
// (NotchContentView) and covers half the screen's width and height at its top
// centre.
#include "BrimwellKit/BrimwellWindow.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class NotchContentView;

class BrimwellPanel final : public QWidget, public BrimwellWindow {
    Q_OBJECT
public:
    static std::unique_ptr<BrimwellWindow> create(Brimwell& presenter, const ScreenInfo& screen,
                                                  const BrimwellStyle& resolved, double referenceHeight);
    ~BrimwellPanel() override;

    QString screenName() const override;
    void orderFront() override;
    void setOpacity(double opacity) override;
    void animateOpacity(double to, std::chrono::milliseconds duration, const QEasingCurve& curve) override;
    void close() override;
    QWidget* widget() override { return this; }

    NotchContentView* content() const { return m_content; }
    // Every click passes to the windows beneath (an empty input region; the
    // window is not re-created). Off: the drawn outline takes clicks again.
    void setPassThrough(bool on);
    bool passThrough() const { return m_passThrough; }

private:
    BrimwellPanel(Brimwell& presenter, const ScreenInfo& screen, const BrimwellStyle& resolved, double referenceHeight);
    void updateInputRegion();
    void applyOpacity(double opacity);

    NotchContentView* m_content = nullptr;
    QString m_screenName;
    double m_opacity = 1;
    bool m_onQtScreen = false;
    bool m_passThrough = false;
    QVariantAnimation m_fade;
};
