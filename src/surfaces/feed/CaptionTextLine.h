#pragma once
// One caption line: text at a fixed line pitch in a colour token, with a line
// limit (the rest elided at the head or the tail), drawn at an opacity, and
// selectable with the mouse (Ctrl+C copies the selection).
#include "surfaces/feed/CaptionRowModel.h"

#include <QWidget>

class QTextLayout;

class CaptionTextLine : public QWidget {
    Q_OBJECT
public:
    CaptionTextLine(const CaptionRowModel::Line& line, const QFont& font, QWidget* parent = nullptr);

    const CaptionRowModel::Line& line() const { return m_line; }
    // The text as drawn at the current width, lines joined by line feeds.
    QString shownText() const;
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text cut to the line limit at `width`.
    QString fitted(int width) const;
    void layOut(QTextLayout& layout, const QString& text, int width) const;
    int cursorAt(const QPoint& pos) const;

    CaptionRowModel::Line m_line;
    QFont m_font;
    int m_anchor = -1;
    int m_cursor = -1;
};
