#pragma once
// One caption row, or the block of text not yet cut into a chunk: its lines one
// above the other (spacing 4, 10 in from the leading edge), with the 2-wide brand
// bar along the leading edge on the current row and on the pending block.
#include "surfaces/feed/CaptionRowModel.h"

#include <QWidget>
#include <functional>

class CaptionTextLine;

using CaptionFontFor = std::function<QFont(double size, QFont::Weight weight)>;

class CaptionRowView : public QWidget {
    Q_OBJECT
public:
    // A chunk's row; its menu copies the chunk's texts and `allTranslations`.
    CaptionRowView(const CaptionRowModel::Row& row, const CaptionFontFor& fontFor,
                   std::function<QString()> allTranslations, QWidget* parent = nullptr);
    // The pending block (no menu of its own: the feed's applies).
    CaptionRowView(const CaptionRowModel::Pending& pending, const CaptionFontFor& fontFor, QWidget* parent = nullptr);

    bool showsBar() const { return m_bar; }
    QList<CaptionTextLine*> lines() const;
    // The row's menu, built when asked (a chunk row only; null for the pending block).
    QMenu* makeMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void addLine(const std::optional<CaptionRowModel::Line>& line, const CaptionFontFor& fontFor);

    bool m_bar = false;
    std::optional<CaptionRowModel::Row> m_row;
    std::function<QString()> m_allTranslations;
};
