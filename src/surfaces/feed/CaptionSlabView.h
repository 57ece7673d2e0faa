#pragma once
// The caption slab: the empty-state line, or the newest rows and the pending
// block, on a rounded surfaceBase card (12 by 8 inside), held 20 points in from
// the sides (less the host's own inset in an island). Accessibility identifier
// "vt-caption-text-slab".
//
// Every row takes the height its lines need at the slab's width, up to their
// line limits; the rows sit at the top of the card, which reaches down to the
// slab's lower edge. When the surface is too short
// for all of them, the oldest rows give way; when the newest row (or the
// pending block) alone is too tall, its lower line goes and then its first keeps
// one line, and when even that does not fit the slab shows nothing: no row is
// ever cut at the edge. A trailing reserve (the toolbar's place, in the
// slab's coordinates) is kept free of text: the lines it reaches end before it.
#include "surfaces/feed/CaptionRowModel.h"
#include "surfaces/feed/CaptionRowView.h"

#include <QWidget>

class CaptionSlabView : public QWidget {
    Q_OBJECT
public:
    CaptionSlabView(CaptionFontFor fontFor, std::function<QString()> allTranslations, QWidget* parent = nullptr);

    // Rebuilds the content from `in`; `sideInset` is the outer padding on each side.
    void show(const CaptionRowModel::Inputs& in, double sideInset);
    QWidget* card() const { return m_card; }
    // Every row built for the displayed chunks, oldest first (those that gave way included).
    QList<CaptionRowView*> rows() const;
    CaptionRowView* pendingBlock() const { return m_pending; }
    CaptionTextLine* emptyLine() const { return m_empty; }

    void setTrailingReserve(const QRect& area);
    QRect trailingReserve() const { return m_reserve; }

    // How far the newest item was cut down to fit.
    enum class Trim { none, firstLineOnly, oneLine };
    Trim trimmed() const { return m_trimmed; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    // Lays the items from `first` on top down (exclusions included) and returns
    // the card's height; with `place`, the items get their geometry.
    int arrange(qsizetype first, int cardX, int innerWidth, Trim trim, bool place);

    CaptionFontFor m_fontFor;
    std::function<QString()> m_allTranslations;
    QWidget* m_card = nullptr;
    QList<QWidget*> m_items;
    CaptionRowView* m_pending = nullptr;
    CaptionTextLine* m_empty = nullptr;
    int m_pad = 20;
    QRect m_reserve;
    bool m_arranging = false;
    Trim m_trimmed = Trim::none;
};
