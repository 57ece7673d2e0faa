#pragma once
// One item of a summary section: the bullet (in sections that have one) and
// the item's text, selectable; for an action item the "owner · deadline" line
// when either is present; then the item's source chips, indented 18 px in
// sections with bullets and for action items.
#include "summaries/model/MeetingSummaryContent.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QMap>
#include <QWidget>

class ExpandedSourceSet;
class PlainTextLabel;
class SourceRefsView;

class SummaryItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr int indent = 18;

    SummaryItemView(const SummaryBlock& block, bool bullet, const QMap<QString, SummarySourceSegment>& sourceIndex,
                    ExpandedSourceSet& expanded, QWidget* parent = nullptr);
    SummaryItemView(const SummaryActionItem& item, const QMap<QString, SummarySourceSegment>& sourceIndex,
                    ExpandedSourceSet& expanded, QWidget* parent = nullptr);

    PlainTextLabel* textLabel() const { return m_text; }
    PlainTextLabel* metaLabel() const { return m_meta; } // null without owner and deadline
    SourceRefsView* sources() const { return m_sources; }
    bool hasBullet() const { return m_bullet; }
    int sourcesIndent() const { return m_sourcesIndent; }

private:
    void build(const QString& text, bool bullet, const std::optional<QString>& meta,
               const QList<SummarySourceRef>& refs, bool indentSources,
               const QMap<QString, SummarySourceSegment>& sourceIndex, ExpandedSourceSet& expanded);

    PlainTextLabel* m_text = nullptr;
    PlainTextLabel* m_meta = nullptr;
    SourceRefsView* m_sources = nullptr;
    bool m_bullet = false;
    int m_sourcesIndent = 0;
};
