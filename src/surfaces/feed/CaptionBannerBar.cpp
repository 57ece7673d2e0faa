/*
 * Builds the banner row and animates it in and out. The row holds a fixed 16 by 16 painted symbol,
 * a word-wrapping 13 px label that takes all the stretch, an optional quiet action button and an
 * optional close button, whose clicks come out as actionPressed and closePressed. slideIn and
 * slideOut both go through slide(), which adds a blur effect if there is none and drives
 * setProgress from a new spring-eased animation. Progress caps the bar's maximum height against
 * its size hint and sets the blur radius. When slideIn ends, the cap and the blur are removed;
 * when slideOut ends, the bar hides and deletes itself later.
 */
#include "surfaces/feed/CaptionBannerBar.h"

#include "BrimwellKit/SpringCurve.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSymbol.h"
#include "surfaces/feed/CaptionSymbolButton.h"

#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace {
// The leading symbol of a banner.
class SymbolIcon : public QWidget {
public:
    // Keeps a pointer to the colour, not a copy, and resolves it on every paint, so the colour
    // object has to stay alive as long as the icon does.
    SymbolIcon(QString symbol, const VTDynamicColor* colour, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_colour(colour)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Resolving against this widget lets a dynamic colour follow the widget's current
        // appearance each time it repaints.
        VTSymbol::paint(painter, m_symbol, QRectF(rect()), m_colour->resolve(this));
    }

private:
    QString m_symbol;
    const VTDynamicColor* m_colour;
};

// A function-local static, built on first use and shared by every banner, so all slides have the
// same curve and duration.
const SpringCurve& bannerSpring()
{
    static const SpringCurve spring(0.35, 0.85);
    return spring;
}

// The spring as a custom easing function (a spline curve built from samples
// corrupts memory when Qt 6.4 copies it into an animation).
qreal bannerEasing(qreal progress)
{
    // The animation passes progress from 0 to 1. The eased value may go past 1, which is why
    // setProgress accepts values up to 1.5.
    return bannerSpring().eased(progress);
}
} // namespace

CaptionBannerBar::CaptionBannerBar(const Look& look, QWidget* parent) : QWidget(parent), m_look(look)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    // With no colour in the look, the symbol falls back to textSecondary.
    row->addWidget(new SymbolIcon(look.symbol, look.symbolColour ? look.symbolColour : &VTColor::textSecondary(), this),
                   0, Qt::AlignVCenter);
    m_text = new VTLabel(look.text, VTColor::textPrimary(), this);
    QFont f = m_text->font();
    f.setPixelSize(13);
    m_text->setFont(f);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // With an empty title, m_action stays null and actionButton() returns null.
    if (!look.actionTitle.isEmpty()) {
        m_action = new VTButton(VTButton::Style::Quiet, look.actionTitle, this);
        QFont small = m_action->font();
        small.setPixelSize(12);
        m_action->setFont(small);
        // The accessible name is set only when one is given; otherwise the button keeps its
        // default name.
        if (!look.actionAccessibleName.isEmpty())
            m_action->setAccessibleName(look.actionAccessibleName);
        connect(m_action, &VTButton::clicked, this, &CaptionBannerBar::actionPressed);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    if (look.closable) {
        m_close = new CaptionSymbolButton(QStringLiteral("xmark"), 10, this);
        m_close->setRadius(6);
        m_close->setLabelColour(VTColor::textTertiary());
        m_close->setAccessibleName(L10n::tr(QStringLiteral("关闭")));
        connect(m_close, &VTButton::clicked, this, &CaptionBannerBar::closePressed);
        row->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    // A fixed vertical policy makes the height follow the size hint, which setProgress uses as the
    // full height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString CaptionBannerBar::text() const
{
    return m_text->text();
}

void CaptionBannerBar::setProgress(double progress)
{
    // The height cap is the size hint times the clamped progress. For example, with a 40 px hint,
    // progress 0.5 gives 20 px, 1.1 gives 44 px, and any negative value gives 0.
    setMaximumHeight(std::max(0, qRound(sizeHint().height() * std::clamp(progress, 0.0, 1.5))));
    // The blur exists only during a slide. Its radius is 12 at progress 0, 6 at 0.5, and 0 at or
    // beyond 1.
    if (m_blur)
        m_blur->setBlurRadius(std::max(0.0, (1 - progress) * 12));
}

void CaptionBannerBar::slide(double from, double to)
{
    // The blur is created once and reused by later slides until slideIn's finish handler removes
    // it and clears the pointer.
    if (!m_blur) {
        m_blur = new QGraphicsBlurEffect(this);
        setGraphicsEffect(m_blur);
    }
    // Deleting the previous animation stops it and drops its connections, so the finish handler of
    // an interrupted slideIn or slideOut never runs.
    delete m_slide;
    m_slide = new QVariantAnimation(this);
    m_slide->setStartValue(from);
    m_slide->setEndValue(to);
    m_slide->setDuration(bannerSpring().durationMs());
    QEasingCurve easing;
    easing.setCustomType(bannerEasing);
    m_slide->setEasingCurve(easing);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toDouble()); });
    // Applies the start value at once, so the bar does not show at full height before the first
    // animation frame.
    setProgress(from);
    m_slide->start();
}

void CaptionBannerBar::slideIn()
{
    // Clearing the flag means a bar that was leaving counts as present again.
    m_leaving = false;
    // Shown before sliding; at progress 0 the height cap is 0, so the bar appears collapsed.
    show();
    slide(0.0, 1.0);
    // Connected after slide(), because slide() is what creates m_slide; the handler runs only if
    // this animation reaches its end.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // Lifting the cap lets the wrapped text grow when the width changes later.
        setMaximumHeight(QWIDGETSIZE_MAX);
        setGraphicsEffect(nullptr); // deletes the blur
        m_blur = nullptr;
    });
}

void CaptionBannerBar::slideOut()
{
    // Set at once, so callers can tell the bar is on its way out while it still slides.
    m_leaving = true;
    slide(1.0, 0.0);
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        hide();
        // Deletion happens on return to the event loop; QPointers that hold the bar then read
        // null.
        deleteLater();
    });
}

void CaptionBannerBar::finish()
{
    // Jumping to the duration makes the animation emit its final value and its finished signal, so
    // the slide's end handler (unblur, or hide and delete) runs at once.
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        m_slide->setCurrentTime(m_slide->duration());
}

void CaptionBannerBar::paintEvent(QPaintEvent*)
{
    // Fills the whole rectangle with no rounding; the host supplies any rounded shape.
    QPainter(this).fillRect(rect(), VTColor::surfaceRaised().resolve(this));
}
