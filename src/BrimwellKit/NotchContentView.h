#pragma once
// The drawn content of a panel: a black shape hanging from the top centre of
// the panel, around the camera housing (notch style) or as a floating panel
// with rounded corners that slides down from the top edge, with the client's
// widgets in it and a shadow under it. It follows the presenter's fields and
// animates between layouts (NotchLayout) with the presenter's spring of the
// moment; client widgets arrive and leave through their transitions.
#include "BrimwellKit/BrimwellState.h"
#include "BrimwellKit/BrimwellStyle.h"
#include "BrimwellKit/NotchLayout.h"
#include "BrimwellKit/NotchShadow.h"
#include "BrimwellKit/SnapshotBlurs.h"
#include "BrimwellKit/SpringCurve.h"

#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

class Brimwell;

class NotchContentView final : public QWidget {
    Q_OBJECT
public:
    NotchContentView(Brimwell& presenter, BrimwellStyle resolved, QWidget* parent = nullptr);
    ~NotchContentView() override;

    // The layout drawn now (mid-animation while one runs).
    const NotchLayout& displayedLayout() const { return m_shown; }
    // The drawn outline in this widget's coordinates.
    QPainterPath outlinePath() const;
    // Where a slot's widget goes in the layout being animated to (this widget's coordinates).
    QRectF targetRect(BrimwellSection section) const;
    // Ends every running animation at its end state (renders, tests).
    void finishAnimations();
    double compactLeadingWidth() const { return m_leadingWidth; }
    double compactTrailingWidth() const { return m_trailingWidth; }
    // Pictures taken of arriving and leaving widgets so far (tests).
    int snapshotCount() const { return m_snapshots; }
    // Whether the layout is moving (tests).
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

Q_SIGNALS:
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QWidget* holder = nullptr;
        QWidget* content = nullptr;
        QPixmap snapshot;
        SnapshotBlurs blurs; // of the snapshot, while it moves
    };

    NotchLayoutInput input() const;
    void relayout(const SpringCurve& animation);
    void measureSlots();
    void placeSlots();
    // Takes the picture a slot is painted from while it arrives or leaves
    // (presence going from `shownPresence` to `nextPresence`), at `rect`.
    void snapshot(Slot& slot, double shownPresence, double nextPresence, const QRectF& rect);
    QPointF origin() const; // top-left of the drawn content in this widget
    // The whole pixels the drawn outline covers completely.
    QRegion opaqueBody() const;
    // Whether a slot's widget is on its way in or out (painted from its snapshot).
    bool transitioning() const;
    void paintShadow(QPainter& painter, const QPainterPath& outline);

    Brimwell& m_presenter;
    BrimwellStyle m_resolved;
    Slot m_expanded;
    Slot m_leading;
    Slot m_trailing;
    double m_leadingWidth = 0;
    double m_trailingWidth = 0;
    NotchLayout m_from;
    NotchLayout m_target;
    NotchLayout m_shown;
    SpringCurve m_spring;
    double m_springSeconds = 0; // how much of the spring the animation plays
    QVariantAnimation m_animation;
    QPainterPath m_lastOutline;
    // The shadow, grown from a blurred pattern of the outline's corners; a
    // repaint inside the body does not draw it at all.
    NotchShadow m_shadow;
    bool m_relayoutPending = false; // a client's size changed during an animation
    int m_snapshots = 0;
};
