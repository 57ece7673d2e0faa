#pragma once
// Chips in adaptive columns: as many columns of at least 112 px as fit the
// width (at least one), 6 px apart, each chip at the leading edge of its
// cell; rows 6 px apart. The height follows the width.
#include <QList>
#include <QWidget>

class SourceChipGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumn = 112;
    static constexpr int spacing = 6;

    explicit SourceChipGrid(QWidget* parent = nullptr);

    void addChip(QWidget* chip);
    const QList<QWidget*>& chips() const { return m_chips; }
    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<QWidget*> m_chips;
};
