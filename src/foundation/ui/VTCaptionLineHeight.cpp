/*
 * Turns a fixed caption line pitch into Qt text-layout terms: measure() reads the font's own line
 * spacing and derives the extra spacing to add, and vtCaptionLineHeight() applies that to a
 * QTextDocument by setting its default font, removing its margin and merging the spacing and
 * top-leading alignment into every block.
 */
#include "foundation/ui/VTCaptionLineHeight.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

QFont VTCaptionLineHeight::systemFont(qreal fontSize)
{
    QFont font = QGuiApplication::font();
    // Rounded to whole pixels and kept at least 1, so a zero or negative size still yields a valid
    // font.
    font.setPixelSize(qMax(1, qRound(fontSize)));
    return font;
}

VTCaptionLineHeight VTCaptionLineHeight::measure(const QFont& font, qreal lineHeight)
{
    VTCaptionLineHeight result;
    result.defaultLineHeight = QFontMetricsF(font).lineSpacing();
    // Example: a 20 px pitch with a font whose lineSpacing is 17.5 gives 2.5 px extra; a font
    // taller than the pitch gives 0, and its lines then sit at the font's own height.
    result.lineSpacing = qMax<qreal>(lineHeight - result.defaultLineHeight, 0);
    result.minimumHeight = lineHeight;
    return result;
}

VTCaptionLineHeight VTCaptionLineHeight::measure(qreal fontSize, qreal lineHeight)
{
    return measure(systemFont(fontSize), lineHeight);
}

VTCaptionLineHeight vtCaptionLineHeight(QTextDocument& document, qreal fontSize, qreal lineHeight)
{
    const QFont font = VTCaptionLineHeight::systemFont(fontSize);
    const VTCaptionLineHeight rule = VTCaptionLineHeight::measure(font, lineHeight);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // LineDistanceHeight adds the value between lines rather than setting the total, which is why
    // the spacing and not the pitch is passed here.
    format.setLineHeight(rule.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setAlignment(Qt::AlignLeading | Qt::AlignTop);
    cursor.mergeBlockFormat(format);
    return rule;
}
