/*
 * Builds one summary item's source references: a SourceChipGrid with one chip per ref in the
 * item's order, and below it a column of text snippets. The constructor copies from the shared
 * index only the segments this item refers to, and wires each chip's click to toggle that
 * segment's ID in the shared ExpandedSourceSet. The set's changed signal drives refresh(), which
 * marks each chip expanded or not and rebuilds the snippet column from scratch, so chips and
 * snippets both follow the set.
 */
#include "summaries/views/SourceRefsView.h"

#include "foundation/ui/VTColor.h"
#include "summaries/views/ExpandedSourceSet.h"
#include "summaries/views/PlainTextLabel.h"
#include "summaries/views/SourceChip.h"
#include "summaries/views/SourceChipGrid.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// An unfolded segment: its text, selectable, inset 8 on a rounded (7)
// textSecondary fill at 8 %.
class SourceSnippet : public QWidget {
public:
    explicit SourceSnippet(const QString& text)
        : label(new PlainTextLabel(text, VTColor::textSecondary(), 11, true))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(label);
    }
    PlainTextLabel* label;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved for this widget on every paint, then its existing alpha is scaled
        // by 0.08, so a partly transparent colour stays proportionally fainter.
        QColor fill = VTColor::textSecondary().resolve(this);
        fill.setAlphaF(fill.alphaF() * 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

} // namespace

SourceRefsView::SourceRefsView(const QList<SummarySourceRef>& refs,
                               const QMap<QString, SummarySourceSegment>& sourceIndex, ExpandedSourceSet& expanded,
                               QWidget* parent)
    : QWidget(parent)
    , m_refs(refs)
    , m_expanded(&expanded)
    , m_snippets(new QVBoxLayout)
{
    // Only segments referenced here are kept; a ref whose segment is absent from the index still
    // gets a chip but never a snippet.
    for (const SummarySourceRef& ref : refs) {
        if (sourceIndex.contains(ref.segmentID))
            m_index.insert(ref.segmentID, sourceIndex.value(ref.segmentID));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* grid = new SourceChipGrid;
    for (const SummarySourceRef& ref : refs) {
        auto* chip = new SourceChip(ref);
        // The lambda captures the segment ID by value, and m_expanded is a QPointer, so a click
        // after the set is destroyed does nothing.
        connect(chip, &SourceChip::clicked, this, [this, id = ref.segmentID] {
            if (m_expanded)
                m_expanded->toggle(id);
        });
        grid->addChip(chip);
        m_chips.append(chip);
    }
    column->addWidget(grid);
    m_snippets->setContentsMargins(0, 0, 0, 0);
    m_snippets->setSpacing(6);
    column->addLayout(m_snippets);
    connect(&expanded, &ExpandedSourceSet::changed, this, &SourceRefsView::refresh);
    // One refresh now, so chips and snippets already match a set that holds IDs at construction
    // time.
    refresh();
}

QStringList SourceRefsView::unfoldedTexts() const
{
    QStringList texts;
    // Only SourceSnippet widgets are read; dynamic_cast yields null for any other layout item,
    // which is skipped.
    for (int i = 0; i < m_snippets->count(); ++i) {
        if (auto* snippet = dynamic_cast<SourceSnippet*>(m_snippets->itemAt(i)->widget()))
            texts.append(snippet->label->text());
    }
    return texts;
}

void SourceRefsView::refresh()
{
    // Once the shared set is gone, the view keeps whatever it last showed.
    if (!m_expanded)
        return;
    for (SourceChip* chip : std::as_const(m_chips))
        chip->setExpanded(m_expanded->contains(chip->ref().segmentID));
    // takeAt(0) returns null on an empty layout, which ends the loop; each old snippet widget and
    // its layout item are deleted, so no stale text survives a refresh.
    while (QLayoutItem* item = m_snippets->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Snippets follow m_refs order, not the set's order: refs A, B, C with B and A unfolded give
    // snippets A then B. A segment ID listed twice in refs gives two snippets.
    for (const SummarySourceRef& ref : std::as_const(m_refs)) {
        if (!m_expanded->contains(ref.segmentID))
            continue;
        const auto segment = m_index.constFind(ref.segmentID);
        if (segment == m_index.cend())
            continue; // missing from the index: nothing to unfold
        m_snippets->addWidget(new SourceSnippet(segment->text));
    }
}
