#pragma once
// The design system's keyboard focus ring.
//
// VTFocusOutline draws the two-tone ring around a control: a halo in
// surfaceBase from the control's edge to 6 px out, and on it a 2 px ring in
// focusRing from 2 to 4 px out. Because the ring lies outside the control, the
// outline is a widget of its own, placed over the control in the nearest
// ancestor that clips (a scroll-area viewport or the window) and kept there as
// the control or its ancestors move.
//
// VTFocusRing attaches such an outline to a control and shows it exactly while
// the control has keyboard focus in the active window and that window shows
// its focus (VTFocusVisibility: not after a click until the next key). On
// gaining the focus, ring or not, it scrolls the control into view and moves
// the accessibility focus to it.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class VTFocusOutline : public QWidget {
    Q_OBJECT
public:
    // How far the ring reaches outside the control.
    static constexpr int reach = 6;

    // Goes away with `target`.
    explicit VTFocusOutline(QWidget* target, qreal radius = 0, bool active = false);
    ~VTFocusOutline() override;

    QWidget* target() const { return m_target; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The ring around `controlRect` (painter coordinates) whose shape has
    // corner radius `radius`, in the colours of `appearanceSource`'s appearance.
    static void paint(QPainter& painter, const QRectF& controlRect, qreal radius, const QWidget* appearanceSource);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToHost();
    void watchAncestors(bool watch);
    void reposition();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    qreal m_radius;
    bool m_active = false;
};

class VTFocusRing : public QObject {
    Q_OBJECT
public:
    // Gives `control` the focus ring (once; later calls return the same ring
    // with the new radius). The ring lives as long as the control.
    static VTFocusRing* attach(QWidget* control, qreal radius);
    static VTFocusRing* of(const QWidget* control);
    ~VTFocusRing() override;

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // True while the outline is drawn.
    bool isShowing() const { return m_showing; }

    // Scrolls `rect` (in `widget`'s coordinates) into view in every scroll
    // area around it.
    static void reveal(QWidget* widget, const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VTFocusRing(QWidget* control, qreal radius);
    void sync();

    QWidget* m_control;
    QPointer<VTFocusOutline> m_outline;
    qreal m_radius;
    bool m_showing = false;
    bool m_focused = false;
};
