/*
 * Builds a scrolling detail pane for one record. A fixed header holds the title, the date, an
 * open-record link and a status row with a retry button; below it comes a body built from the
 * summary document. The constructor lays out the widgets once and then calls rebuild. setDocument
 * rebuilds the body only when the document differs, while setCanRetry refreshes just the status
 * row. rebuild deletes every body widget and makes one titled section per non-empty list, and
 * every item shares the view's single ExpandedSourceSet, which outlives rebuilds.
 */
#include "summaries/views/MeetingSummaryDetailView.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "summaries/views/ExpandedSourceSet.h"
#include "summaries/views/PlainTextLabel.h"
#include "summaries/views/RecordGlyphs.h"
#include "summaries/views/SourceChip.h"
#include "summaries/views/SourceRefsView.h"
#include "summaries/views/SummaryDateRow.h"
#include "summaries/views/SummaryDetailText.h"
#include "summaries/views/SummaryItemView.h"
#include "summaries/views/UnavailableNotice.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Section headings are 15 px, demi-bold and in the primary text colour, and the key is translated
// through L10n before display.
PlainTextLabel* sectionTitle(const QString& key)
{
    auto* title = new PlainTextLabel(L10n::tr(key), VTColor::textPrimary(), 15);
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    return title;
}

QString dateText(const QDateTime& date)
{
    // A date equal to TranscriptFile::distantPast counts as no date and leaves the label empty.
    if (date == TranscriptFile::distantPast())
        return {};
    // Shown as the local calendar date in the system locale's short format, without a time.
    return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

} // namespace

MeetingSummaryDetailView::MeetingSummaryDetailView(TranscriptFile transcript,
                                                   std::optional<MeetingSummaryDocument> document, bool canRetry,
                                                   std::function<void()> onRetry, QWidget* parent)
    : QScrollArea(parent)
    , m_transcript(std::move(transcript))
    , m_document(std::move(document))
    , m_canRetry(canRetry)
    , m_onRetry(std::move(onRetry))
    , m_expanded(new ExpandedSourceSet(this))
    , m_title(new PlainTextLabel(m_transcript.title(), VTColor::textPrimary(), 20, true))
    , m_date(new PlainTextLabel(dateText(m_transcript.date), VTColor::textSecondary(), 12))
    , m_open(new VTButton(VTButton::Style::Link, L10n::tr(QStringLiteral("打开原始记录"))))
    , m_dateRow(nullptr)
    , m_statusRow(new QWidget)
    , m_statusSymbol(new RecordGlyphView({}, VTColor::textSecondary(), 13))
    , m_statusText(new PlainTextLabel({}, VTColor::textSecondary(), 12))
    , m_retry(new VTButton(VTButton::Style::Plain, L10n::tr(QStringLiteral("重试"))))
    , m_body(new QVBoxLayout)
{
    // The page follows the viewport width, so only vertical scrolling occurs, and the vertical bar
    // stays visible even when the content fits.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    // The column takes the stretch inside 20 px margins but is capped at maximumColumnWidth (760),
    // so on a wide pane the spare width goes to the trailing stretch.
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(0);
    auto* columnWidget = new QWidget;
    columnWidget->setMaximumWidth(maximumColumnWidth);
    outer->addWidget(columnWidget, 1);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);

    auto* header = new QVBoxLayout;
    header->setSpacing(9);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    header->addWidget(m_title);
    m_date->setWordWrap(false);
    QFont small = m_open->font();
    small.setPixelSize(12);
    m_open->setFont(small);
    // Opens the record's URL with the desktop's default handler; because this is the context
    // object, the connection ends with the view.
    connect(m_open, &VTButton::clicked, this, [this] { QDesktopServices::openUrl(m_transcript.url()); });
    m_dateRow = new SummaryDateRow(m_date, m_open);
    header->addWidget(m_dateRow);

    auto* status = new QHBoxLayout(m_statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(10);
    auto* label = new QHBoxLayout;
    label->setSpacing(4);
    label->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    m_statusText->setWordWrap(false);
    label->addWidget(m_statusText, 0, Qt::AlignVCenter);
    status->addLayout(label);
    m_retry->setRadius(6);
    m_retry->setFont(small);
    m_retry->setLabelColour(VTColor::textPrimary());
    // The slot checks m_canRetry and a non-empty callback itself, so a click while retry is not
    // allowed, or with no callback given, does nothing.
    connect(m_retry, &VTButton::clicked, this, [this] {
        if (m_canRetry && m_onRetry)
            m_onRetry();
    });
    status->addWidget(m_retry, 0, Qt::AlignVCenter);
    status->addStretch(1);
    header->addWidget(m_statusRow);
    column->addLayout(header);

    // m_body holds only the sections or the empty notice, and everything above it is built once
    // and survives rebuild.
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(22);
    column->addLayout(m_body);
    // The trailing stretch keeps short content at the top instead of spreading the sections over
    // the pane's height.
    column->addStretch(1);
    setWidget(page);
    page->setAutoFillBackground(false); // setWidget switched it on: the pane shows its parent's surface
    rebuild();
}

MeetingSummaryDetailView::~MeetingSummaryDetailView() = default;

void MeetingSummaryDetailView::setDocument(std::optional<MeetingSummaryDocument> document)
{
    // An equal document skips rebuild, so the existing item widgets and their chips are kept;
    // unfolded segments live in m_expanded and persist either way.
    if (document == m_document)
        return;
    m_document = std::move(document);
    rebuild();
}

void MeetingSummaryDetailView::setCanRetry(bool canRetry)
{
    if (canRetry == m_canRetry)
        return;
    m_canRetry = canRetry;
    // Retry permission affects only the status row, so the body is left untouched.
    refreshStatus();
}

QSet<QString> MeetingSummaryDetailView::expandedSourceIDs() const
{
    // Returns a copy of the shared set's ids.
    return m_expanded->ids();
}

QStringList MeetingSummaryDetailView::sectionTitles() const
{
    QStringList titles;
    for (const PlainTextLabel* title : m_sectionTitles)
        titles.append(title->text());
    return titles;
}

QList<SourceChip*> MeetingSummaryDetailView::chips() const
{
    QList<SourceChip*> all;
    // Chips are gathered item by item in display order, and an item with no sources view adds
    // none.
    for (const SummaryItemView* item : m_items) {
        if (item->sources())
            all.append(item->sources()->chips());
    }
    return all;
}

void MeetingSummaryDetailView::refreshStatus()
{
    // With no document there is no status to show, and the body shows the empty notice instead.
    if (!m_document) {
        m_statusRow->hide();
        return;
    }
    const SummaryDetailText::StatusLook look = SummaryDetailText::statusLook(m_document->status);
    // statusLook supplies the symbol, the text key and whether the warning colour is used, and one
    // colour tints both symbol and text.
    const VTDynamicColor& colour = look.warning ? VTColor::warning() : VTColor::textSecondary();
    m_statusSymbol->setSymbol(look.symbol, colour);
    m_statusText->setText(L10n::tr(look.textKey));
    m_statusText->setColour(colour);
    // The retry button appears only for statuses that offer it, and while m_canRetry is false it
    // is disabled with a tertiary label colour.
    m_retry->setVisible(SummaryDetailText::offersRetry(m_document->status));
    m_retry->setEnabled(m_canRetry);
    m_retry->setLabelColour(m_canRetry ? VTColor::textPrimary() : VTColor::textTertiary());
    m_statusRow->show();
}

void MeetingSummaryDetailView::clearBody()
{
    // Each entry of m_body is either a widget (the empty notice) or a section layout. For a
    // section, its title and item widgets are taken out and deleted first, and then the entry
    // itself, which is the layout. widget() is null for a layout entry, so that delete does
    // nothing.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    // The pointers kept for the accessors now refer to deleted widgets, so they are dropped here.
    m_empty = nullptr;
    m_sectionTitles.clear();
    m_items.clear();
}

void MeetingSummaryDetailView::rebuild()
{
    // The status is refreshed first, so it matches the new document even when the body ends up as
    // the empty notice.
    refreshStatus();
    clearBody();
    if (!m_document) {
        m_empty = new UnavailableNotice(QStringLiteral("list.bullet.clipboard"), L10n::tr(QStringLiteral("尚未生成总结")),
                                        L10n::tr(QStringLiteral("原始会议记录仍可正常打开。")));
        m_body->addWidget(m_empty);
        return;
    }
    const MeetingSummaryContent& content = m_document->content;
    const auto& index = m_document->sourceIndex;
    // Each section's title goes into m_sectionTitles before fill adds its items, so sectionTitles
    // follows the body's order.
    const auto addSection = [this](const QString& key, const std::function<void(QVBoxLayout*)>& fill) {
        auto* section = new QVBoxLayout;
        section->setSpacing(10);
        PlainTextLabel* title = sectionTitle(key);
        m_sectionTitles.append(title);
        section->addWidget(title);
        fill(section);
        m_body->addLayout(section);
    };
    // An empty list makes no section at all, so sectionTitles lists only sections that have items;
    // bullet is passed on to every SummaryItemView of the list.
    const auto blocks = [&](const QString& key, const QList<SummaryBlock>& list, bool bullet) {
        if (list.isEmpty())
            return;
        addSection(key, [&](QVBoxLayout* section) {
            for (const SummaryBlock& block : list) {
                auto* item = new SummaryItemView(block, bullet, index, *m_expanded);
                m_items.append(item);
                section->addWidget(item);
            }
        });
    };
    // Sections appear in this order: overview, current state, decisions, action items, personal
    // items, open questions; only the overview passes bullet false.
    blocks(QStringLiteral("概览"), content.overview, false);
    blocks(QStringLiteral("当前状态"), content.currentState, true);
    blocks(QStringLiteral("关键决定"), content.decisions, true);
    // Action items use their own SummaryItemView constructor, which takes no bullet flag, so they
    // go through addSection directly instead of blocks.
    if (!content.actionItems.isEmpty()) {
        addSection(QStringLiteral("待办事项"), [&](QVBoxLayout* section) {
            for (const SummaryActionItem& action : content.actionItems) {
                auto* item = new SummaryItemView(action, index, *m_expanded);
                m_items.append(item);
                section->addWidget(item);
            }
        });
    }
    blocks(QStringLiteral("与你相关"), content.personalItems, true);
    blocks(QStringLiteral("未决问题"), content.openQuestions, true);
}
