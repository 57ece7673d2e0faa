#pragma once
// Texts that may be shortened by design. A widget whose text can outgrow its
// room (a record title, a device name) says so with markElides(); it then
// draws the text shortened with "…" and carries the whole text as its tooltip
// and accessible name. Every other text is laid out to fit in full, which the
// tests check.
#include <QFontMetrics>
#include <QString>

class QWidget;

namespace VTElision {

// Says that `widget`'s texts may be shortened with "…".
void markElides(QWidget* widget, bool elides = true);
bool elides(const QWidget* widget);

// `text` as drawn in `width` pixels: whole when it fits, else shortened with "…".
QString fitted(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode = Qt::ElideRight);

// Marks `widget` and gives it `full` as its tooltip and accessible name.
void describe(QWidget* widget, const QString& full);

} // namespace VTElision
