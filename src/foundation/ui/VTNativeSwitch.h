#pragma once
// The on/off switch of the design system: a checkable button that draws its own
// capsule, knob and focus ring in the colour tokens, with its label inside the
// control to the left of the capsule, so that clicking the label toggles too and
// accessibility reads switch and label as one check box.
//
// Space toggles once per press (auto-repeats are swallowed); a mouse press
// focuses and toggles; a disabled switch takes no focus and ignores input.
// changed() reports every toggle made by the user.
#include <QAbstractButton>
#include <QPointer>

class VTLabel;

enum class VTControlSize { Mini, Small, Regular, Large, ExtraLarge };

class VTNativeSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit VTNativeSwitch(const QString& label = {}, QWidget* parent = nullptr);

    // The capsule size of a control size: 26x15, 32x18, 38x22, 44x26 (large and extra large).
    static QSizeF bodySizeFor(VTControlSize size);
    void setControlSize(VTControlSize size) { setBodySize(bodySizeFor(size)); }
    QSizeF bodySize() const { return m_bodySize; }
    void setBodySize(const QSizeF& size);

    // A text label in textPrimary, wrapped to the room left of the capsule.
    void setLabel(const QString& text);
    // Any label content (the switch takes ownership); it never takes focus or
    // clicks. Texts in it should be VTLabels so they dim with the switch.
    void setLabelWidget(QWidget* content);
    QWidget* labelWidget() const { return m_content; }

    // The capsule's rectangle in widget coordinates.
    QRectF capsuleRect() const;
    // Focused in the active window: the focus ring is drawn.
    bool hasKeyboardFocus() const;

    // What assistive technologies read: the accessible name when set, else the
    // texts of the label joined by single spaces.
    QString accessibleLabel() const;
    // The accessibility press: toggles when enabled; false when disabled.
    bool accessibilityPress();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void changed(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void toggleByUser();
    QSize fittingSize(int proposedWidth) const;
    int labelNaturalWidth() const;
    int labelHeightFor(int width) const;
    void layoutLabel();

    QWidget* m_labelView;
    QPointer<QWidget> m_content;
    QSizeF m_bodySize{38, 22};
    mutable bool m_readingLabel = false;
};
