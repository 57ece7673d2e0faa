#include "BrimwellKit/BrimwellPanel.h"

#include "BrimwellKit/NotchContentView.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "BrimwellKit/ScreenCoordinates.h"
#include "BrimwellKit/ScreenGeometry.h"
#include "BrimwellKit/WindowClickFocus.h"
#include "BrimwellKit/X11WindowHints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

std::unique_ptr<BrimwellWindow> BrimwellPanel::create(Brimwell& presenter, const ScreenInfo& screen,
                                                      const BrimwellStyle& resolved, double referenceHeight)
{
    return std::unique_ptr<BrimwellWindow>(new BrimwellPanel(presenter, screen, resolved, referenceHeight));
}

BrimwellPanel::BrimwellPanel(Brimwell& presenter, const ScreenInfo& screen, const BrimwellStyle& resolved,
                             double referenceHeight)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_screenName(screen.name)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Shown without taking the keyboard; a click on the island gives it.
    WindowClickFocus::keep(this);
    setFocusPolicy(Qt::ClickFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new NotchContentView(presenter, resolved, this);
    layout->addWidget(m_content);

    const QRect frame = ScreenCoordinates::toQt(ScreenGeometry::panelFrame(screen), referenceHeight).toRect();
    QWidget::create(); // a native window now, so the screen and the X11 states can be set before it shows
    if (QScreen* qs = QtScreenInfoSource::qtScreen(screen)) {
        windowHandle()->setScreen(qs);
        m_onQtScreen = true;
    }
    setGeometry(frame);
    X11WindowHints::setPanelStates(this);

    m_fade.setDuration(150);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyOpacity(v.toDouble()); });
    connect(m_content, &NotchContentView::outlineChanged, this, &BrimwellPanel::updateInputRegion);
    updateInputRegion();
}

BrimwellPanel::~BrimwellPanel()
{
    m_fade.stop();
    delete m_content; // gives the client widgets back before the window goes
    m_content = nullptr;
}

QString BrimwellPanel::screenName() const
{
    // The window system's answer; a screen Qt does not know (a stand-in in
    // tests) is the one the panel was built for.
    const QWindow* w = windowHandle();
    return m_onQtScreen && w && w->screen() ? w->screen()->name() : m_screenName;
}

void BrimwellPanel::orderFront()
{
    if (!isVisible()) {
        X11WindowHints::setPanelStates(this); // a window manager drops them when a window is withdrawn
        show();
    }
    raise();
}

void BrimwellPanel::setOpacity(double opacity)
{
    m_fade.stop();
    applyOpacity(opacity);
}

void BrimwellPanel::applyOpacity(double opacity)
{
    m_opacity = opacity;
    // The offscreen platform (renders, tests) has no window opacity.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setWindowOpacity(opacity);
}

void BrimwellPanel::animateOpacity(double to, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    m_fade.stop();
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(to);
    m_fade.setDuration(int(duration.count()));
    m_fade.setEasingCurve(curve);
    m_fade.start();
}

void BrimwellPanel::close()
{
    m_fade.stop();
    QWidget::hide();
}

void BrimwellPanel::setPassThrough(bool on)
{
    if (on == m_passThrough)
        return;
    m_passThrough = on;
    updateInputRegion();
}

void BrimwellPanel::updateInputRegion()
{
    if (!m_content)
        return;
    if (m_passThrough) {
        X11WindowHints::setInputRegion(this, QRegion());
        return;
    }
    const QPainterPath outline = m_content->outlinePath().translated(m_content->pos());
    X11WindowHints::setInputRegion(this, QRegion(outline.toFillPolygon().toPolygon()));
}
