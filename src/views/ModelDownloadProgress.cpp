/*
 * Shows a download's progress as a rounded bar beside a percent label. setProgress stores the
 * fraction as given. clamped() brings it into 0..1 wherever the fraction is drawn or turned into a
 * percent, so the bar, the label and the accessible texts agree. The bar is a private child widget
 * that asks its owner for the fraction on every paint, so setProgress only relabels and schedules
 * a repaint.
 */
#include "views/ModelDownloadProgress.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "views/MainWindowAccessibility.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace {
// The sizes are in pixels. The height is fixed, and the width may range from the minimum to the
// maximum, with the ideal width as the size hint.
constexpr int barHeight = 6;
constexpr int barMinimumWidth = 80;
constexpr int barIdealWidth = 88;
constexpr int barMaximumWidth = 100;
} // namespace

class ModelDownloadProgress::Bar : public QWidget {
public:
    explicit Bar(ModelDownloadProgress* owner) : QWidget(owner), m_owner(owner)
    {
        setMinimumSize(barMinimumWidth, barHeight);
        setMaximumSize(barMaximumWidth, barHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {barIdealWidth, barHeight}; }
    // This is the done width in pixels: a fraction of 0.42 on an 88 px bar gives 36.96.
    qreal fill() const { return ModelDownloadProgress::clamped(m_owner->progress()) * width(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Half the height, so both ends of a 6 px bar are semicircles of radius 3.
        const qreal radius = height() / 2.0;
        // The track in surfaceSelected: the rows that show the bar sit on raised
        // cards, where a raised track would not be seen.
        painter.setBrush(VTColor::surfaceSelected().resolve(this));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        const qreal done = fill();
        // Nothing is filled at zero, so no sliver of the done colour shows.
        if (done > 0) {
            painter.setBrush(VTColor::textPrimary().resolve(this));
            // The horizontal radius shrinks to half the fill while the fill is narrower than the
            // caps. A 4 px fill gets radius 2 rather than 3.
            painter.drawRoundedRect(QRectF(0, 0, done, height()), qMin(radius, done / 2), radius);
        }
    }

private:
    ModelDownloadProgress* m_owner;
};

double ModelDownloadProgress::clamped(double progress)
{
    // NaN, both infinities and negatives all count as 0, and anything above 1 becomes 1.
    if (!std::isfinite(progress) || progress < 0)
        return 0;
    return std::min(progress, 1.0);
}

int ModelDownloadProgress::percent(double progress)
{
    // Truncating means 0.999 gives 99, so the label reads 100% only at a fraction of 1 or more.
    return int(std::trunc(clamped(progress) * 100));
}

ModelDownloadProgress::ModelDownloadProgress(double progress, QWidget* parent)
    : QWidget(parent), m_bar(new Bar(this)), m_percent(new VTLabel({}, VTColor::textPrimary(), this))
{
    // The accessibility factory is installed before the widget can be queried by assistive tools.
    ensureMainWindowAccessibility();
    QFont f = m_percent->font();
    f.setPixelSize(11);
    m_percent->setFont(f);
    m_percent->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    // A fixed policy keeps the row at its hinted size inside any layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProgress(progress);
}

void ModelDownloadProgress::setProgress(double progress)
{
    m_progress = progress;
    // The label is derived through percent(), so 1.5 shows 100% and NaN shows 0%.
    m_percent->setText(QString::number(percent(progress)) + QLatin1Char('%'));
    m_bar->update();
}

QString ModelDownloadProgress::accessibleLabel() const
{
    return L10n::tr(QStringLiteral("下载中 %@%"), {percent(m_progress)});
}

QString ModelDownloadProgress::accessibleValue() const
{
    return QString::number(percent(m_progress)) + QLatin1Char('%');
}

qreal ModelDownloadProgress::fillWidth() const
{
    return m_bar->fill();
}

QRectF ModelDownloadProgress::barRect() const
{
    return QRectF(m_bar->geometry());
}
