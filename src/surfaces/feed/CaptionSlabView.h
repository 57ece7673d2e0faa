#pragma once
// The caption slab: the empty-state line, or the newest rows and the pending
// block, on a rounded surfaceBase card (12 by 8 inside), held 20 points in from
// the sides (less the host's own inset in an island). Accessibility identifier
// "vt-caption-text-slab".
#include "surfaces/feed/CaptionRowModel.h"
#include "surfaces/feed/CaptionRowView.h"

#include <QWidget>

class QVBoxLayout;

class CaptionSlabView : public QWidget {
    Q_OBJECT
public:
    CaptionSlabView(CaptionFontFor fontFor, std::function<QString()> allTranslations, QWidget* parent = nullptr);

    // Rebuilds the content from `in`; `sideInset` is the outer padding on each side.
    void show(const CaptionRowModel::Inputs& in, double sideInset);
    QWidget* card() const { return m_card; }
    QList<CaptionRowView*> rows() const;
    CaptionRowView* pendingBlock() const { return m_pending; }
    CaptionTextLine* emptyLine() const { return m_empty; }

private:
    CaptionFontFor m_fontFor;
    std::function<QString()> m_allTranslations;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    CaptionRowView* m_pending = nullptr;
    CaptionTextLine* m_empty = nullptr;
};
