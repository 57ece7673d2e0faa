#pragma once
// The popover that carries the caption settings card: a frameless popup window
// with an arrow whose tip touches the control it opened from, below that
// control or, without room there, above it (PopoverPlacement). A click outside
// or Escape closes it; every close is reported by dismissed(). A click on the
// opening control itself only closes it (it is not passed on to the control,
// so that control does not open it again at once).
// Main thread; the session must outlive the popover.
#include "surfaces/rules/PopoverPlacement.h"

#include <QPointer>
#include <QWidget>

class CaptionState;
class IslandSettingsCard;

class CaptionSettingsPopover : public QWidget {
    Q_OBJECT
public:
    explicit CaptionSettingsPopover(CaptionState& state, QWidget* parent = nullptr);

    IslandSettingsCard* card() const { return m_card; }
    // Opens next to `anchor` on its screen.
    void openAt(QWidget* anchor);
    // Sizes and places the popover for an anchor rectangle and an available
    // area (global coordinates) without showing it.
    void arrange(const QRectF& anchor, const QRectF& available);
    // The frame arrange() asked for (the window system may still move the window).
    QRectF placedFrame() const { return m_placement.frame; }
    bool pointsUp() const { return !m_placement.above; }
    double arrowX() const { return m_placement.arrowX; }

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    PopoverPlacement::Shape m_shape;
    PopoverPlacement::Result m_placement;
    IslandSettingsCard* m_card = nullptr;
    QPointer<QWidget> m_anchor;
};
