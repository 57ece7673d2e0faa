#pragma once
// Gives a text input (a line edit or a multi-line editor) the design system's
// colours in its appearance: textPrimary on a surfaceBase field, textTertiary
// placeholders, surfaceSelected selection; kept up when the appearance changes.
class QWidget;

void vtInputColours(QWidget* input);
