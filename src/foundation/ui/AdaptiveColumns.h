#pragma once
// The arithmetic of a grid whose columns adapt to the width: as many columns
// of at least `minimumColumn` px as fit (always one), `spacing` px apart, and
// rows as tall as the tallest item, `spacing` px apart. Shared by the grids
// that lay out tiles and chips this way.
#include <QList>
#include <QWidget>

#include <algorithm>

namespace AdaptiveColumns {

inline int columnsFor(int width, int minimumColumn, int spacing)
{
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

// The tallest preferred height among `items`, 0 for none.
inline int rowHeight(const QList<QWidget*>& items)
{
    int height = 0;
    for (const QWidget* item : items)
        height = std::max(height, item->sizeHint().height());
    return height;
}

// The height `items` take at `width`; 0 for none.
inline int heightFor(const QList<QWidget*>& items, int width, int minimumColumn, int spacing)
{
    if (items.isEmpty())
        return 0;
    const int columns = columnsFor(width, minimumColumn, spacing);
    const int rows = (int(items.size()) + columns - 1) / columns;
    return rows * rowHeight(items) + (rows - 1) * spacing;
}

} // namespace AdaptiveColumns
