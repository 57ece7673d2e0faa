/*
 * Builds the preview's source and translation blocks from the segments, then the pending text.
 */
#include "surfaces/rules/CaptionPreviewText.h"

#include <QStringList>

CaptionPreviewText::CaptionPreviewText(const QList<CaptionPreviewSegment>& segments, const QString& pendingSource,
                                       const QString& pendingTranslation, bool translationPaused)
{
    QStringList sources;
    QStringList translations;
    for (const CaptionPreviewSegment& segment : segments) {
        // A segment with an empty source adds no source line, so the two blocks can have different
        // numbers of lines.
        if (!segment.source.isEmpty())
            sources.append(segment.source);
        // Every segment adds one translation entry: its translation, else its source while paused,
        // else an ellipsis.
        if (!segment.translation.isEmpty())
            translations.append(segment.translation);
        else if (translationPaused)
            translations.append(segment.source);
        else
            translations.append(QStringLiteral("\u2026"));
    }
    if (!pendingSource.isEmpty())
        sources.append(pendingSource);
    if (!pendingTranslation.isEmpty())
        translations.append(pendingTranslation);
    // This removes entries that are still empty, such as a paused segment whose source is empty.
    translations.removeAll(QString());
    source = sources.join(QLatin1Char('\n'));
    translation = translations.join(QLatin1Char('\n'));
}
