#pragma once
// The two blocks of the home page's caption preview: the source lines and the
// translation lines of the latest segments and the text not yet cut, each
// joined with line feeds. Only a string without characters counts as empty.
#include <QList>
#include <QString>

struct CaptionPreviewSegment {
    QString source;
    QString translation;
};

struct CaptionPreviewText {
    QString source;
    QString translation;

    // A segment without translation shows "…", or its source while
    // translation is paused.
    CaptionPreviewText(const QList<CaptionPreviewSegment>& segments, const QString& pendingSource,
                       const QString& pendingTranslation, bool translationPaused);
};
