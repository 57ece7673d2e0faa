#pragma once
// One caption line: text at a fixed line pitch in a colour token, with a line
// limit (the rest elided at the head or the tail), drawn at an opacity, and
// selectable with the mouse (Ctrl+C copies the selection). Its height follows
// its width (height-for-width): as many lines as the text needs, up to the
// limit. A trailing exclusion (a rectangle in the widget's coordinates, such as
// a toolbar laid over the captions) shortens every line it reaches vertically,
// so that no text is drawn under it.
#include "surfaces/feed/CaptionRowModel.h"

#include <QWidget>

#include <memory>

class QTextLayout;

class CaptionTextLine : public QWidget {
    Q_OBJECT
public:
    CaptionTextLine(const CaptionRowModel::Line& line, const QFont& font, QWidget* parent = nullptr);

    const CaptionRowModel::Line& line() const { return m_line; }
    const QFont& captionFont() const { return m_font; }
    // Shows `line` in `font` instead; nothing happens when both are as before,
    // and the geometry is only renewed when the height at the current width changes.
    void setLine(const CaptionRowModel::Line& line, const QFont& font);
    // The text as drawn at the current width, lines joined by line feeds.
    QString shownText() const;
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height at `width` were its lines capped at `cap` (0: its own limit).
    int heightForWidth(int width, int cap) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Lines whose pitch reaches into `area` end before its left edge; an empty
    // rectangle clears it.
    void setTrailingExclusion(const QRect& area);
    QRect trailingExclusion() const { return m_exclusion; }
    // Where the drawn lines' glyphs are, at the current width (widget coordinates).
    QList<QRectF> lineRects() const;
    // How many lines the text takes at `width` (at most the limit).
    int lineCountForWidth(int width) const;
    int lineCountForWidth(int width, int cap) const;

    // Fewer lines than its limit where room is short (0 lifts the cap); the
    // rest is elided as beyond the limit.
    void setLineCap(int cap);
    int lineCap() const { return m_cap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text cut to the line limit (and cap) at a width, its line count and
    // its layout there: kept for the last width asked for until the text,
    // font, cap or exclusion change, so that painting does not shape the text
    // again.
    struct Fit {
        int width = -1;
        QString text;
        int lines = 1;
        std::shared_ptr<const QTextLayout> layout;
    };
    const Fit& fit(int width) const;
    // The text cut to `lineLimit` lines at `width`, and its line count there.
    Fit fitted(int width, int lineLimit) const;
    int limit(int cap) const;
    // `text` laid out at `width`: the caption pitch, the line limit ignored.
    std::shared_ptr<const QTextLayout> layOut(const QString& text, int width) const;
    // The width line `index` may take within `width`.
    double lineWidth(int index, int width) const;
    int cursorAt(const QPoint& pos) const;

    CaptionRowModel::Line m_line;
    QFont m_font;
    QRect m_exclusion;
    int m_cap = 0;
    int m_anchor = -1;
    int m_cursor = -1;
    mutable Fit m_fit;
};
