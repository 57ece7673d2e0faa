/*
 * Works out the home page's texts from session values, with no state of its own. homeLocales
 * merges the meeting and supported locales into the picker order. livePreview turns visible chunks
 * into preview segments. previewLines asks previewIsIdle first and then takes either exampleSource
 * with a sample translation or the live preview. meetingLanguageRow and hotkeyHint word a single
 * row or hint through L10n lookups.
 */
#include "mainwindow/home/CaptionsHomeRules.h"

#include "foundation/L10n.h"
#include "pipeline/text/TranslationText.h"
#include "session/CaptionState.h"
#include "session/preferences/LocaleIdentifier.h"
#include "views/HomeCaptionPreview.h"

namespace CaptionsHomeRules {

QString exampleSource()
{
    return QStringLiteral("Let's review the next steps together.");
}

QStringList homeLocales(const QStringList& meetingLocales, const QStringList& allLocales, const QString& localeID)
{
    QStringList locales = meetingLocales;
    for (const QString& identifier : allLocales) {
        if (!locales.contains(identifier))
            locales.append(identifier);
    }
    // Added only when missing, and then at the front. For example, meeting ["en-US"], all
    // ["en-US", "fr-FR"] and current "de-DE" give ["de-DE", "en-US", "fr-FR"].
    if (!locales.contains(localeID))
        locales.prepend(localeID);
    return locales;
}

CaptionPreviewText livePreview(const QList<CaptionChunk>& visibleChunks, const QString& pendingSource,
                               const QString& pendingTranslation, bool translationPaused)
{
    QList<CaptionPreviewSegment> segments;
    for (const CaptionChunk& chunk : visibleChunks) {
        if (chunk.isMarker)
            continue;
        // When acknowledgement() has no value for the chunk, its own source text is used
        // unchanged.
        segments.append({TranslationText::acknowledgement(chunk.en).value_or(chunk.en), chunk.displayTranslation()});
    }
    return CaptionPreviewText(segments, pendingSource, pendingTranslation, translationPaused);
}

bool previewIsIdle(const CaptionState& state)
{
    return !state.running() && !state.starting();
}

PreviewLines previewLines(const CaptionState& state)
{
    if (previewIsIdle(state))
        return {exampleSource(), HomeCaptionPreview::sampleTranslation(state.targetLang())};
    const CaptionPreviewText live = livePreview(state.compactCaptionChunks(), state.pendingEn(), state.pendingDraft(),
                                                state.translationPaused());
    return {live.source, live.translation};
}

QString meetingLanguageRow(const QString& identifier, const QSet<QString>& installedModelKeys)
{
    const QString name = localeName(identifier);
    const QString key = LocaleIdentifier::modelKey(identifier);
    // An identifier with an empty model key always gets the download suffix, even if the set is
    // not empty.
    if (!key.isEmpty() && installedModelKeys.contains(key))
        return name;
    return name + QStringLiteral(" · ") + L10n::tr(QStringLiteral("需下载"));
}

QString hotkeyHint(const QString& inForce)
{
    // An empty display string means no hotkey is in force, so the hint explains how to bind the
    // toggle command instead.
    if (inForce.isEmpty())
        return L10n::tr(QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定"));
    return fillPlaceholders(L10n::tr(QStringLiteral("快捷键 %@")), {inForce});
}

} // namespace CaptionsHomeRules
