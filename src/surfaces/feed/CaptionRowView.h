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

    // Shows another state of the same row (or of the pending block): lines that
    // stay are updated in place, so a row whose values did not change neither
    // lays out nor paints again.
    void setRow(const CaptionRowModel::Row& row, const CaptionFontFor& fontFor);
    void setPending(const CaptionRowModel::Pending& pending, const CaptionFontFor& fontFor);
    // The chunk the row shows (none for the pending block).
    std::optional<QUuid> chunkId() const { return m_row ? std::optional(m_row->id) : std::nullopt; }

    bool showsBar() const { return m_bar; }
    QList<CaptionTextLine*> lines() const;
    // The row's menu, built when asked (a chunk row only; null for the pending block).
    QMenu* makeMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void addLine(const std::optional<CaptionRowModel::Line>& line, const CaptionFontFor& fontFor);
    // The two optional lines, top first: rebuilt only when one comes or goes.
    void showLines(const std::optional<CaptionRowModel::Line>& first,
                   const std::optional<CaptionRowModel::Line>& second, const CaptionFontFor& fontFor);
    void setBar(bool bar);

    bool m_bar = false;
    bool m_hasFirst = false; // which of the two lines are there
    bool m_hasSecond = false;
    std::optional<CaptionRowModel::Row> m_row;
    std::function<QString()> m_allTranslations;
};
