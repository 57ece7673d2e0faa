#pragma once
// The status card's level glyph: three capsules 3 wide and 3 apart, the
// middle one 11 tall, the outer ones 7. Static; only its colour changes.
#include "shell/traypanel/StatusCardLook.h"

#include <QWidget>

class MenuLevelGlyph : public QWidget {
    Q_OBJECT
public:
    explicit MenuLevelGlyph(QWidget* parent = nullptr);
    void setColour(StatusCardColour colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusCardColour m_colour;
};
