#pragma once
// The hint's window: frameless, a tool window above the others and on every
// desktop, shown without taking focus from whatever the user works in. It
// draws the rounded card (radius 14, a faint outline) behind a DropHintView,
// with an 8 px clear margin around it, and is never smaller than 420x96.
#include <QWidget>

class DropHintView;

class DropHintPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 420;
    static constexpr int minimumHeight = 96;
    static constexpr int outerMargin = 8;

    DropHintPanel(const QString& listName, const QString& whatToDo, const QString& command);

    DropHintView* view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DropHintView* m_view;
};
