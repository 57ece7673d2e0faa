#pragma once
// The preview pane of the records page for one record: its title and date,
// "打开原始记录", the state of its summary with "重试", and the summary's six
// sections whose source chips unfold the transcript pieces they rest on.
// It only shows what it is given: the page loads the document, decides
// whether a retry may run and runs it.
//
// The page makes a new view for each record, so the unfolded segments start
// folded; a new document for the same record (setDocument) keeps them.
// Everything from the record or the service is shown as plain text.
#include "session/records/TranscriptFile.h"
#include "summaries/model/MeetingSummaryDocument.h"

#include <QList>
#include <QScrollArea>

#include <functional>
#include <optional>

class ExpandedSourceSet;
class PlainTextLabel;
class RecordGlyphView;
class SourceChip;
class SummaryDateRow;
class SummaryItemView;
class UnavailableNotice;
class QVBoxLayout;
class VTButton;

class MeetingSummaryDetailView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 760;

    MeetingSummaryDetailView(TranscriptFile transcript, std::optional<MeetingSummaryDocument> document, bool canRetry,
                             std::function<void()> onRetry, QWidget* parent = nullptr);
    ~MeetingSummaryDetailView() override;

    const TranscriptFile& transcript() const { return m_transcript; }
    const std::optional<MeetingSummaryDocument>& document() const { return m_document; }
    void setDocument(std::optional<MeetingSummaryDocument> document);
    bool canRetry() const { return m_canRetry; }
    void setCanRetry(bool canRetry);
    QSet<QString> expandedSourceIDs() const;

    // For tests and tools.
    PlainTextLabel* titleLabel() const { return m_title; }
    PlainTextLabel* dateLabel() const { return m_date; }
    VTButton* openButton() const { return m_open; }
    SummaryDateRow* dateRow() const { return m_dateRow; }
    QWidget* statusRow() const { return m_statusRow; }
    PlainTextLabel* statusLabel() const { return m_statusText; }
    VTButton* retryButton() const { return m_retry; }
    UnavailableNotice* emptyState() const { return m_empty; }
    // Section titles shown, in order.
    QStringList sectionTitles() const;
    QList<SummaryItemView*> items() const { return m_items; }
    QList<SourceChip*> chips() const;

private:
    void rebuild();
    void refreshStatus();
    void clearBody();

    TranscriptFile m_transcript;
    std::optional<MeetingSummaryDocument> m_document;
    bool m_canRetry;
    std::function<void()> m_onRetry;
    ExpandedSourceSet* m_expanded;

    PlainTextLabel* m_title;
    PlainTextLabel* m_date;
    VTButton* m_open;
    SummaryDateRow* m_dateRow;
    QWidget* m_statusRow;
    RecordGlyphView* m_statusSymbol;
    PlainTextLabel* m_statusText;
    VTButton* m_retry;
    QVBoxLayout* m_body;
    UnavailableNotice* m_empty = nullptr;
    QList<PlainTextLabel*> m_sectionTitles;
    QList<SummaryItemView*> m_items;
};
