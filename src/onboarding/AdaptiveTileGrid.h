#pragma once
// Tiles in as many equal columns as fit, each column at least `minimumColumn`
// px wide and as wide as the widest tile would like, with `spacing` between columns and rows; the columns share the
// whole width. The grid is re-laid out whenever its width changes.
#include <QList>
#include <QWidget>

class AdaptiveTileGrid : public QWidget {
    Q_OBJECT
public:
    AdaptiveTileGrid(int minimumColumn, int spacing, QWidget* parent = nullptr);

    // Takes `tiles` over in order; the ones before are hidden and deleted later.
    void setTiles(const QList<QWidget*>& tiles);
    QList<QWidget*> tiles() const { return m_tiles; }
    // How many columns `width` px hold.
    int columnsFor(int width) const;
    // The narrowest a column may be: the given minimum, or the widest tile's size hint.
    int minimumColumn() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    int m_minimumColumn;
    int m_spacing;
    QList<QWidget*> m_tiles;
};
