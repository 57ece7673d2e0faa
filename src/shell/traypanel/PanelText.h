#pragma once
// The tray panel's text helpers: fonts at the panel's pixel sizes, and text
// from outside shown in a menu item as itself ("&" is no mnemonic there).
#include <QFont>
#include <QString>

namespace PanelText {

inline QFont sized(QFont font, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

inline QString menuItem(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace PanelText
