#pragma once
// One source chip: "来源 hh:mm:ss" on a raised rounded rectangle (radius 5,
// 11 px text inset 7 by 4). Pressing it unfolds or folds its segment; its
// accessible value is "已展开" or "已收起".
#include "foundation/ui/VTButton.h"
#include "summaries/model/MeetingSummaryContent.h"

class SourceChip : public VTButton {
    Q_OBJECT
public:
    explicit SourceChip(const SummarySourceRef& ref, QWidget* parent = nullptr);

    const SummarySourceRef& ref() const { return m_ref; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // "已展开" or "已收起", looked up.
    QString accessibleValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SummarySourceRef m_ref;
    bool m_expanded = false;
};

// Gives source chips their accessible value (once).
void ensureSummaryViewAccessibility();
