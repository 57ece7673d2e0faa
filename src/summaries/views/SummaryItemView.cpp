/*
 * Builds one summary item as a vertical column: a first row with an optional bullet and the item
 * text, then an optional meta line, then a SourceRefsView. Both constructors lead into build(). A
 * block passes its bullet flag both for drawing the bullet and for indenting sources, while an
 * action item always gets a bullet, indented sources and a meta line from
 * SummaryDetailText::metaLine().
 */
#include "summaries/views/SummaryItemView.h"

#include "foundation/ui/VTColor.h"
#include "summaries/views/PlainTextLabel.h"
#include "summaries/views/SourceRefsView.h"
#include "summaries/views/SummaryDetailText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int bodyPixels = 13;
constexpr int captionPixels = 11;

// Wraps the widget in a row whose only margin is on the left, shifting it right by indent without
// changing its own size policy.
QLayout* indented(QWidget* widget, int indent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(indent, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(widget);
    return row;
}
} // namespace

SummaryItemView::SummaryItemView(const SummaryBlock& block, bool bullet,
                                 const QMap<QString, SummarySourceSegment>& sourceIndex, ExpandedSourceSet& expanded,
                                 QWidget* parent)
    : QWidget(parent)
{
    build(block.text, bullet, std::nullopt, block.sourceRefs, bullet, sourceIndex, expanded);
}

SummaryItemView::SummaryItemView(const SummaryActionItem& item, const QMap<QString, SummarySourceSegment>& sourceIndex,
                                 ExpandedSourceSet& expanded, QWidget* parent)
    : QWidget(parent)
{
    build(item.text, true, SummaryDetailText::metaLine(item.owner, item.deadline), item.sourceRefs, true, sourceIndex,
          expanded);
}

void SummaryItemView::build(const QString& text, bool bullet, const std::optional<QString>& meta,
                            const QList<SummarySourceRef>& refs, bool indentSources,
                            const QMap<QString, SummarySourceSegment>& sourceIndex, ExpandedSourceSet& expanded)
{
    m_bullet = bullet;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(8);
    if (bullet) {
        // The bullet does not wrap and is top-aligned, so it stays beside the first line of
        // multi-line text.
        auto* dot = new PlainTextLabel(QStringLiteral("•"), VTColor::textPrimary(), bodyPixels);
        dot->setWordWrap(false);
        first->addWidget(dot, 0, Qt::AlignTop);
    }
    m_text = new PlainTextLabel(text, VTColor::textPrimary(), bodyPixels, true);
    // Stretch 1 gives the text all the width left after the bullet and the 8 px spacing.
    first->addWidget(m_text, 1, Qt::AlignTop);
    column->addLayout(first);

    if (meta) {
        m_meta = new PlainTextLabel(*meta, VTColor::textSecondary(), captionPixels, true);
        // The meta line always takes the full indent.
        column->addLayout(indented(m_meta, indent));
    }
    // Without refs no SourceRefsView is created, so sources() stays null and sourcesIndent() stays
    // 0.
    if (!refs.isEmpty()) {
        m_sources = new SourceRefsView(refs, sourceIndex, expanded);
        m_sourcesIndent = indentSources ? indent : 0;
        column->addLayout(indented(m_sources, m_sourcesIndent));
    }
}
