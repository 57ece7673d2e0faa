/*
 * Places tiles by hand rather than through a QLayout: setTiles adopts the widgets, place fits
 * columns to the width and sets each tile's geometry in row-major order, and resizeEvent reruns
 * place. Column count and height both come from AdaptiveColumns with the same minimum column, so
 * heightForWidth matches what place produces.
 */
#include "onboarding/AdaptiveTileGrid.h"

#include "foundation/ui/AdaptiveColumns.h"

#include <algorithm>

AdaptiveTileGrid::AdaptiveTileGrid(int minimumColumn, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_minimumColumn(minimumColumn)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveTileGrid::setTiles(const QList<QWidget*>& tiles)
{
    // Later: a tile may be replaced from its own click.
    for (QWidget* old : std::as_const(m_tiles)) {
        old->hide();
        old->deleteLater();
    }
    m_tiles = tiles;
    for (QWidget* tile : m_tiles) {
        tile->setParent(this);
        tile->show();
    }
    place();
    updateGeometry();
}

int AdaptiveTileGrid::columnsFor(int width) const
{
    return AdaptiveColumns::columnsFor(width, minimumColumn(), m_spacing);
}

int AdaptiveTileGrid::heightForWidth(int width) const
{
    return AdaptiveColumns::heightFor(m_tiles, width, minimumColumn(), m_spacing);
}

QSize AdaptiveTileGrid::sizeHint() const
{
    // Asks for three columns: with a 140 px minimum and 10 px spacing, 3 × 140 + 2 × 10 = 440 px.
    const int width = 3 * minimumColumn() + 2 * m_spacing;
    return {width, heightForWidth(width)};
}

QSize AdaptiveTileGrid::minimumSizeHint() const
{
    return {minimumColumn(), heightForWidth(minimumColumn())};
}

int AdaptiveTileGrid::minimumColumn() const
{
    int column = m_minimumColumn;
    // A tile preferring more than the given minimum widens every column.
    for (const QWidget* tile : m_tiles)
        column = std::max(column, tile->sizeHint().width());
    return column;
}

void AdaptiveTileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void AdaptiveTileGrid::place()
{
    const int columns = columnsFor(width());
    // E.g. 450 px in 3 columns with 10 px gaps: (450 − 20) / 3 ≈ 143.3 px per column.
    const double columnWidth = (width() - (columns - 1) * m_spacing) / double(columns);
    const int height = AdaptiveColumns::rowHeight(m_tiles);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const int left = int(column * (columnWidth + m_spacing));
        // Each edge is computed from the column index on its own, so truncation never accumulates
        // across columns.
        const int right = int((column + 1) * (columnWidth + m_spacing) - m_spacing);
        m_tiles[i]->setGeometry(left, row * (height + m_spacing), right - left, height);
    }
}
