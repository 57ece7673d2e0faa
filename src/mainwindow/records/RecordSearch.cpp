/*
 * Gives case-insensitive search by lowering text with ICU under the UI language's rules, then
 * matching plain substrings. Titles, transcripts and summary texts are folded once through
 * foldTitleAndTranscript and foldSummary, the query through prepareQuery, and matches compares the
 * folded strings without folding again, so both sides must come from the same instance's language.
 */
#include "mainwindow/records/RecordSearch.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

RecordSearch::RecordSearch(QString uiLanguage)
    : m_uiLanguage(std::move(uiLanguage))
{
}

QString RecordSearch::fold(const QString& text) const
{
    // Wraps the QString's UTF-16 buffer with its explicit length, so no terminator is needed.
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // ICU locale IDs use underscores, so "zh-Hans" becomes "zh_Hans"; an empty UI language falls
    // back to the root locale's rules.
    const QByteArray tag = m_uiLanguage.toUtf8().replace('-', '_');
    s.toLower(tag.isEmpty() ? icu::Locale::getRoot() : icu::Locale(tag.constData()));
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

RecordSearch::Folded RecordSearch::foldTitleAndTranscript(const QString& title, const QString& transcript) const
{
    // The summary list stays empty here; foldSummary fills it separately.
    return {fold(title), fold(transcript), {}};
}

QStringList RecordSearch::foldSummary(const std::optional<MeetingSummaryDocument>& document) const
{
    QStringList folded;
    if (!document)
        return folded;
    for (const QString& text : summaryTexts(*document))
        folded.append(fold(text));
    return folded;
}

QString RecordSearch::prepareQuery(const QString& query) const
{
    // Trimming first stops surrounding spaces from blocking a match; a blank query folds to empty
    // and matches every record.
    return fold(query.trimmed());
}

bool RecordSearch::matches(const Folded& record, const QString& preparedQuery)
{
    if (preparedQuery.isEmpty())
        return true;
    if (record.title.contains(preparedQuery) || record.transcript.contains(preparedQuery))
        return true;
    for (const QString& text : record.summary) {
        if (text.contains(preparedQuery))
            return true;
    }
    return false;
}

QStringList RecordSearch::summaryTexts(const MeetingSummaryDocument& document)
{
    QStringList texts;
    const MeetingSummaryContent& c = document.content;
    // Block texts are collected from five lists in a fixed order, then each action item's text
    // with its owner and deadline when present.
    for (const QList<SummaryBlock>* blocks :
         {&c.overview, &c.currentState, &c.decisions, &c.personalItems, &c.openQuestions}) {
        for (const SummaryBlock& block : *blocks)
            texts.append(block.text);
    }
    for (const SummaryActionItem& item : c.actionItems) {
        texts.append(item.text);
        if (item.owner)
            texts.append(*item.owner);
        if (item.deadline)
            texts.append(*item.deadline);
    }
    return texts;
}
