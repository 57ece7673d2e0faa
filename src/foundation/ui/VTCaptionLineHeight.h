#pragma once
// The line-height rule of caption text: lines keep a fixed pitch of `lineHeight`
// whatever the font, by adding the difference to the font's own line height as
// line spacing (never negative), and the text takes at least one line's height,
// aligned to the top leading corner.
#include <QFont>

class QTextDocument;

struct VTCaptionLineHeight {
    qreal defaultLineHeight = 0; // of the system font at the size
    qreal lineSpacing = 0;       // added between lines
    qreal minimumHeight = 0;

    static VTCaptionLineHeight measure(const QFont& font, qreal lineHeight);
    // The system font at `fontSize` pixels.
    static VTCaptionLineHeight measure(qreal fontSize, qreal lineHeight);
    static QFont systemFont(qreal fontSize);
};

// Applies the rule to every block of `document` in the system font at `fontSize`.
VTCaptionLineHeight vtCaptionLineHeight(QTextDocument& document, qreal fontSize, qreal lineHeight);
