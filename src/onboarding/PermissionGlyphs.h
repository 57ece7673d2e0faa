#pragma once
// The few pictures of the permissions page and its hint panel, drawn as
// vectors in one colour: the three rows' symbols, the check mark of a granted
// row and the grip of the draggable command card.
#include <QColor>
#include <QRectF>

class QPainter;

namespace PermissionGlyphs {
enum class Glyph {
    speaker,  // system audio
    waveform, // speech recognition
    keyboard, // key monitoring
    checkmarkCircle,
    grip,     // three short lines
    terminal, // a prompt in a window
};

// Draws `glyph` centred in the largest square inside `rect`.
void paint(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& colour);
} // namespace PermissionGlyphs
