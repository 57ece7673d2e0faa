#include "summaries/views/SourceChipGrid.h"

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
    return qMax(1, (width + spacing) / (minimumColumn + spacing));
}

int SourceChipGrid::rowHeight() const
{
    int height = 0;
    for (const QWidget* chip : m_chips)
        height = qMax(height, chip->sizeHint().height());
    return height;
}

int SourceChipGrid::heightForWidth(int width) const
{
    if (m_chips.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    const int rows = int((m_chips.size() + columns - 1) / columns);
    return rows * rowHeight() + (rows - 1) * spacing;
}

QSize SourceChipGrid::sizeHint() const
{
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
    const int cell = (width() - (columns - 1) * spacing) / columns;
    const int height = rowHeight();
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
