#pragma once
// A label for text that comes from files or the service (summary items,
// owners, deadlines, transcript snippets, record titles): always plain text,
// never markup, never an activated link. Optionally selectable with the mouse.
#include "foundation/ui/VTLabel.h"

class PlainTextLabel : public VTLabel {
    Q_OBJECT
public:
    PlainTextLabel(const QString& text, const VTDynamicColor& colour, int pixelSize, bool selectable = false,
                   QWidget* parent = nullptr);

    // Keeps the text plain even if someone sets another format later.
    void setText(const QString& text);
};
