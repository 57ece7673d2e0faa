#pragma once
// The root of the panel-drawn island's window: the island content
// (IslandExpandedView) padded 15 at the sides, 8 at the top and 15 at the
// bottom, on a notchBackground shape with 20-point corners while the island is
// open and a capsule while it is collapsed, aligned to the top.
#include <QWidget>

class CaptionState;
class IslandDisplayContext;
class IslandExpandedView;

class IslandPanelView final : public QWidget {
    Q_OBJECT
public:
    IslandPanelView(CaptionState& state, IslandDisplayContext& display, QWidget* parent = nullptr);

    IslandExpandedView* content() const { return m_content; }
    // Corner radius of the background now: 20 open, a capsule collapsed.
    double cornerRadius() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CaptionState& m_state;
    IslandExpandedView* m_content = nullptr;
};
