/*
 * Paints the island pill's left status element from the session's running, paused, silent-too-long
 * and audio-stalled flags. The constructor connects those flags' signals to refresh, which renews
 * the accessible name, the size hint and the painting. A change of running also restarts a fading
 * glow animation whose value paintEvent reads. dotFor and accessibilityKey take plain flags and no
 * state object. The width grows by the warning text only while silent too long.
 */
#include "surfaces/island/IslandCompactLeading.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

namespace {
// Dot diameter, gap before the warning text, and how far the glow reaches past the dot's edge, in
// points.
constexpr double kDot = 7;
constexpr double kSpacing = 6;
constexpr double kGlowRadius = 8;
// Length of one glow fade from full to nothing.
constexpr int kGlowMs = 600;

// The widget's own font at 11 pixels, so a FontChange (see changeEvent) alters the text's width.
QFont warningFont(const QWidget* w)
{
    QFont f = w->font();
    f.setPixelSize(11);
    return f;
}
} // namespace

// Silence outranks the other flags: running, paused and silent together still give the warning
// dot.
IslandCompactLeading::Dot IslandCompactLeading::dotFor(bool running, bool paused, bool silentTooLong)
{
    if (silentTooLong)
        return Dot::warning;
    if (!running || paused)
        return Dot::idle;
    return Dot::live;
}

// The order sets priority: not running beats a stall, and a stall beats silence. The key is
// returned untranslated; refresh passes it through L10n::tr.
QString IslandCompactLeading::accessibilityKey(bool running, bool audioStalled, bool silentTooLong)
{
    if (!running)
        return QStringLiteral("字幕");
    if (audioStalled)
        return QStringLiteral("音频输入停止了：检查输出设备是否被拔掉");
    if (silentTooLong)
        return QStringLiteral("没听到声音");
    return QStringLiteral("正在听…");
}

IslandCompactLeading::IslandCompactLeading(CaptionState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_glowAnimation.setStartValue(1.0);
    m_glowAnimation.setEndValue(0.0);
    m_glowAnimation.setDuration(kGlowMs);
    m_glowAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_glowAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_glow = v.toDouble();
        update();
    });
    // Stopping first makes the fade start again from 1 even mid-glow, so each running change gets
    // the full 600 ms.
    connect(&state, &CaptionState::runningChanged, this, [this] {
        m_glowAnimation.stop();
        m_glow = 1;
        m_glowAnimation.start();
        refresh();
    });
    // Each of these can change the dot, the label or whether the text shows, so each goes through
    // refresh.
    for (auto signal : {&CaptionState::pausedChanged, &CaptionState::silentTooLongChanged,
                        &CaptionState::audioStalledChanged})
        connect(&state, signal, this, &IslandCompactLeading::refresh);
    refresh();
}

IslandCompactLeading::Dot IslandCompactLeading::dot() const
{
    return dotFor(m_state.running(), m_state.paused(), m_state.silentTooLong());
}

bool IslandCompactLeading::showsWarningText() const
{
    return m_state.silentTooLong();
}

QString IslandCompactLeading::warningText() const
{
    return L10n::tr(QStringLiteral("没听到声音"));
}

void IslandCompactLeading::refresh()
{
    setAccessibleName(L10n::tr(accessibilityKey(m_state.running(), m_state.audioStalled(), m_state.silentTooLong())));
    // The hint's width depends on whether the warning text shows.
    updateGeometry();
    update();
}

QSize IslandCompactLeading::sizeHint() const
{
    double width = kDot;
    if (showsWarningText())
        width += kSpacing + QFontMetricsF(warningFont(this)).horizontalAdvance(warningText());
    // For example, 7 plus 6 plus a 40.3-point text gives 54 wide; the height stays 12.
    return {int(std::ceil(width)), 12};
}

void IslandCompactLeading::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A language change alters the translated text's width; a font change alters warningFont.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        refresh();
}

void IslandCompactLeading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dot sits at the left edge, vertically centred; the glow is drawn first so the dot covers
    // its middle.
    const QPointF centre(kDot / 2, height() / 2.0);
    if (m_glow > 0) {
        QColor brand = VTColor::brand().resolve(this);
        QRadialGradient gradient(centre, kDot / 2 + kGlowRadius);
        // Alpha falls from 0.8 at the centre to 0 at the rim, scaled by m_glow so the halo fades
        // with the animation.
        brand.setAlphaF(0.8 * m_glow);
        gradient.setColorAt(0, brand);
        brand.setAlphaF(0);
        gradient.setColorAt(1, brand);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, kDot / 2 + kGlowRadius, kDot / 2 + kGlowRadius);
    }
    const Dot d = dot();
    const QColor fill = (d == Dot::warning ? VTColor::warning()
                         : d == Dot::idle  ? VTColor::textTertiary()
                                           : VTColor::brand())
                            .resolve(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, kDot / 2, kDot / 2);
    if (!showsWarningText())
        return;
    painter.setFont(warningFont(this));
    painter.setPen(VTColor::warning().resolve(this));
    // The text starts after the dot and gap and takes the rest of the width.
    painter.drawText(QRectF(kDot + kSpacing, 0, width() - kDot - kSpacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, warningText());
}
