#pragma once
// The frame of a multi-line editor in the main window: the editor inset by
// 1 px under a 1 px outline of a rounded rectangle in textTertiary at 30 %.
#include <QWidget>

class OutlinedEditorFrame : public QWidget {
    Q_OBJECT
public:
    // Takes `editor` as its only child.
    OutlinedEditorFrame(QWidget* editor, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};
