#pragma once
// The records search: a record matches when the trimmed query is contained in
// its title, its transcript text, or the text of a summary block or action
// item (with the item's owner and deadline). Letter case is folded on both
// sides with the UI language's rules (ICU); diacritics and width count, and
// nothing is normalised. Identifiers, sources and the record id are never
// searched.
//
// A record's searchable text is folded once, when it is loaded (any thread);
// a search then only folds the query, so typing stays quick in a large folder.
#include "summaries/model/MeetingSummaryDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

class RecordSearch {
public:
    // The record's folded texts: title, transcript, summary texts.
    struct Folded {
        QString title;
        QString transcript;
        QStringList summary;
    };

    // `uiLanguage` picks the case rules ("tr" folds I to ı); empty: root rules.
    explicit RecordSearch(QString uiLanguage = {});

    QString fold(const QString& text) const;
    Folded foldTitleAndTranscript(const QString& title, const QString& transcript) const;
    QStringList foldSummary(const std::optional<MeetingSummaryDocument>& document) const;

    // The query as matched: trimmed (white space and line breaks) and folded;
    // empty means every record matches.
    QString prepareQuery(const QString& query) const;
    static bool matches(const Folded& record, const QString& preparedQuery);

    // The summary texts searched, in order, unfolded.
    static QStringList summaryTexts(const MeetingSummaryDocument& document);

    const QString& uiLanguage() const { return m_uiLanguage; }

private:
    QString m_uiLanguage;
};
