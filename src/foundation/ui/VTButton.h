#pragma once
// The design system's buttons. One class, four looks:
//   Filled  the call to action: brandOn text on a brand fill (radius 8), or,
//           when active, textPrimary on surfaceRaised; disabled 0.65, pressed 0.85
//   Quiet   secondary actions: textPrimary on surfaceRaised (radius 6); pressed
//           darkens slightly, disabled looks like enabled
//   Plain   icons and bare labels: no background; pressed 0.85
//   Link    textSecondary text, underlined while hovered and enabled
// Padding 16x8 (filled) or 10x6 (quiet); every button is at least 28 by 28 with
// its label centred. Keyboard activation, role and accessibility are those of a
// push button; each carries the focus ring (radius 8, 6, the plain radius, 6).
#include <QAbstractButton>

class VTDynamicColor;

class VTButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { Filled, Quiet, Plain, Link };
    Q_ENUM(Style)

    static constexpr int minimumSide = 28;

    explicit VTButton(Style style, const QString& text = {}, QWidget* parent = nullptr);

    Style buttonStyle() const { return m_style; }
    void setButtonStyle(Style style);
    // Filled only: the neutral look instead of the brand fill.
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // Plain only: the corner radius of the button's shape and focus ring.
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal focusRingRadius() const;
    // Plain only: the label colour (textPrimary unless set).
    void setLabelColour(const VTDynamicColor& colour);

    bool isHovering() const { return m_hovering; }
    // Reported to accessibility as the selected state.
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QColor labelColour() const;
    QColor backgroundColour() const; // transparent for plain and link

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    // The label: icon and text centred in `frame`, in `colour`. Subclasses
    // draw other content here.
    virtual void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour);
    virtual QSize labelSizeHint() const;
    // The opacity the whole button draws at.
    virtual qreal contentOpacity() const;

private:
    QMargins padding() const;
    qreal shapeRadius() const;

    Style m_style;
    bool m_active = false;
    qreal m_radius = 6;
    const VTDynamicColor* m_plainColour;
    bool m_hovering = false;
    bool m_selected = false;
};

// The look of the primary start and stop buttons: the filled style, neutral
// while `active` (something is running) and brand-filled otherwise.
void vtPrimaryButton(VTButton* button, bool active);

// Gives a whole screen a neutral accent: the stock Qt controls inside it
// highlight in textSecondary instead of the desktop's accent colour, following
// the screen's appearance.
void vtNeutralControls(QWidget* screen);
