#pragma once
// A compact side view of an info presenter: its leading or trailing label,
// as tall as the slot allows and as wide as it is tall. A label swapped while
// the view is on screen changes through a cross-fade: the old one blurs,
// shrinks to 80 % and fades out while the new one does the reverse, both drawn
// from snapshots on a spring.
#include "BrimwellKit/SnapshotBlurs.h"
#include "BrimwellKit/SpringCurve.h"

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

class BrimwellInfo;
class InfoLabelView;

class InfoCompactView final : public QWidget {
    Q_OBJECT
public:
    InfoCompactView(BrimwellInfo& info, bool leading, QWidget* parent = nullptr);

    InfoLabelView* labelView() const { return m_label; }
    QSize sizeHint() const override;
    bool swapping() const { return m_swap.state() == QAbstractAnimation::Running; }
    // How far the running swap is (0 old label only, 1 new label only).
    double swapPresence() const { return m_presence; }
    // Ends a running swap at once.
    void finishSwap();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    BrimwellInfo& m_info;
    bool m_leading;
    InfoLabelView* m_label = nullptr;
    QPixmap m_leaving;
    QPixmap m_arriving;
    SnapshotBlurs m_leavingBlurs;
    SnapshotBlurs m_arrivingBlurs;
    double m_presence = 1;
    SpringCurve m_spring{0.4, 0.85};
    QVariantAnimation m_swap;
};
