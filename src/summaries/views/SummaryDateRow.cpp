/*
 * Lays out two child widgets by hand: side by side when their preferred widths plus a 10 px gap
 * fit, otherwise stacked with a 6 px gap. fitsSideBySide() is the one test used by
 * heightForWidth(), sizeHint() and place(), so the reported height and the geometry agree on the
 * mode. resizeEvent() calls place(), which records the mode in m_stacked.
 */
#include "summaries/views/SummaryDateRow.h"

#include <QResizeEvent>

namespace {
constexpr int sideGap = 10;
constexpr int stackGap = 6;
} // namespace

SummaryDateRow::SummaryDateRow(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
{
    // Reparenting makes both widgets children of the row; no layout is installed, so place() alone
    // sets their geometry.
    first->setParent(this);
    second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool SummaryDateRow::fitsSideBySide(int width) const
{
    // With hints 120 and 80 px wide, the pair needs 120 + 10 + 80 = 210 px: a width of 210 fits,
    // 209 stacks.
    return m_first->sizeHint().width() + sideGap + m_second->sizeHint().width() <= width;
}

int SummaryDateRow::heightOf(const QWidget* widget, int width)
{
    // A height-for-width child is measured at its preferred width capped by the given width, which
    // is the width place() gives it when stacked.
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(qMin(width, widget->sizeHint().width()));
    return widget->sizeHint().height();
}

int SummaryDateRow::heightForWidth(int width) const
{
    if (fitsSideBySide(width))
        return qMax(m_first->sizeHint().height(), m_second->sizeHint().height());
    return heightOf(m_first, width) + stackGap + heightOf(m_second, width);
}

QSize SummaryDateRow::sizeHint() const
{
    const int width = m_first->sizeHint().width() + sideGap + m_second->sizeHint().width();
    return QSize(width, heightForWidth(width));
}

QSize SummaryDateRow::minimumSizeHint() const
{
    const int width = qMax(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width());
    // At the wider of the two minimum widths the pair may not fit side by side, in which case the
    // stacked height is reported.
    return QSize(width, heightForWidth(width));
}

void SummaryDateRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SummaryDateRow::place()
{
    const int w = width();
    m_stacked = !fitsSideBySide(w);
    const QSize a = m_first->sizeHint();
    const QSize b = m_second->sizeHint();
    if (!m_stacked) {
        const int h = qMax(a.height(), b.height());
        // Each child keeps its hint size and is centred in the taller child's height; with heights
        // 20 and 30, the first goes at y 5.
        m_first->setGeometry(0, (h - a.height()) / 2, a.width(), a.height());
        m_second->setGeometry(a.width() + sideGap, (h - b.height()) / 2, b.width(), b.height());
        return;
    }
    const int ha = heightOf(m_first, w);
    m_first->setGeometry(0, 0, qMin(a.width(), w), ha);
    m_second->setGeometry(0, ha + stackGap, qMin(b.width(), w), heightOf(m_second, w));
}
