#pragma once
// What the tray panel's status card looks like for a session state: its title
// and the colour (a token at an opacity) of each of its parts. Captions that
// are not running always give the idle look, whatever the warning flags say.
#include <QColor>
#include <QString>

class VTDynamicColor;
class QWidget;

struct StatusCardColour {
    const VTDynamicColor* token = nullptr;
    qreal opacity = 1.0;

    // The token against `appearanceSource`'s appearance, at the opacity.
    QColor resolve(const QWidget* appearanceSource) const;
};

struct StatusCardLook {
    enum class Kind { idle, running, warning };

    Kind kind = Kind::idle;
    QString title; // looked up, except the product name of the idle look
    StatusCardColour light;
    StatusCardColour glyph;
    StatusCardColour titleColour;
    StatusCardColour statusLine;
    StatusCardColour meterTrack;
    StatusCardColour meterFill;
    StatusCardColour background;

    // Main thread (the title is looked up).
    static StatusCardLook of(bool running, bool audioStalled, bool silentTooLong);
};
