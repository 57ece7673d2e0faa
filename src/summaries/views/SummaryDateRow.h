#pragma once
// Two widgets side by side, vertically centred and 10 px apart, when both fit
// the width; otherwise one above the other, leading-aligned, 6 px apart.
#include <QWidget>

class SummaryDateRow : public QWidget {
    Q_OBJECT
public:
    SummaryDateRow(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    bool isStacked() const { return m_stacked; }
    bool fitsSideBySide(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    static int heightOf(const QWidget* widget, int width);

    QWidget* m_first;
    QWidget* m_second;
    bool m_stacked = false;
};
