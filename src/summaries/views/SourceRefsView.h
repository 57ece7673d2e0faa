#pragma once
// The source chips of one summary item and, below them, the text of every
// unfolded segment of this item, in the item's order. A segment missing from
// the document's source index unfolds to nothing. Follows the view's shared
// set of unfolded segments.
#include "summaries/model/MeetingSummaryContent.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class ExpandedSourceSet;
class QVBoxLayout;
class SourceChip;

class SourceRefsView : public QWidget {
    Q_OBJECT
public:
    SourceRefsView(const QList<SummarySourceRef>& refs, const QMap<QString, SummarySourceSegment>& sourceIndex,
                   ExpandedSourceSet& expanded, QWidget* parent = nullptr);

    QList<SourceChip*> chips() const { return m_chips; }
    // The unfolded texts shown now, in order.
    QStringList unfoldedTexts() const;

private:
    void refresh();

    QList<SummarySourceRef> m_refs;
    QMap<QString, SummarySourceSegment> m_index;
    QPointer<ExpandedSourceSet> m_expanded;
    QList<SourceChip*> m_chips;
    QVBoxLayout* m_snippets;
};
