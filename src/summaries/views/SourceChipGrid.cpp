/*
 * Lays out chip widgets in equal-width columns whose count follows the grid's width.
 * AdaptiveColumns supplies the column count, the shared row height and the total height. The grid
 * reports height-for-width, so parent layouts give it the height its width needs. place
 * repositions every chip when a chip is added or the grid is resized.
 */
#include "summaries/views/SourceChipGrid.h"

#include "foundation/ui/AdaptiveColumns.h"

#include <QResizeEvent>

SourceChipGrid::SourceChipGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SourceChipGrid::addChip(QWidget* chip)
{
    chip->setParent(this);
    m_chips.append(chip);
    chip->show();
    updateGeometry();
    place();
}

int SourceChipGrid::columnsFor(int width)
{
    return AdaptiveColumns::columnsFor(width, minimumColumn, spacing);
}

int SourceChipGrid::heightForWidth(int width) const
{
    return AdaptiveColumns::heightFor(m_chips, width, minimumColumn, spacing);
}

QSize SourceChipGrid::sizeHint() const
{
    // The preferred width puts every chip in one row at minimumColumn each; with 3 chips that is 3
    // × minimumColumn + 2 × spacing.
    const int columns = int(qMax<qsizetype>(1, m_chips.size()));
    const int width = columns * minimumColumn + (columns - 1) * spacing;
    return QSize(width, heightForWidth(width));
}

QSize SourceChipGrid::minimumSizeHint() const
{
    return QSize(minimumColumn, heightForWidth(minimumColumn));
}

void SourceChipGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SourceChipGrid::place()
{
    const int columns = columnsFor(width());
    // Example: a width of 300 with 2 columns and spacing 8 gives cells of 146. Chip 3 lands in
    // column 1, row 1, at x 154, or at 300 − 154 − its width when right to left. Each chip keeps
    // its own width, capped at the cell width.
    const int cell = (width() - (columns - 1) * spacing) / columns;
    const int height = AdaptiveColumns::rowHeight(m_chips);
    for (int i = 0; i < m_chips.size(); ++i) {
        QWidget* chip = m_chips[i];
        const int column = i % columns;
        const int row = i / columns;
        const int chipWidth = qMin(chip->sizeHint().width(), qMax(cell, 1));
        const int x = layoutDirection() == Qt::RightToLeft ? width() - (column * (cell + spacing)) - chipWidth
                                                           : column * (cell + spacing);
        chip->setGeometry(x, row * (height + spacing), chipWidth, height);
    }
}
