/*
 * Builds the sheet's header once and rebuilds its body from the coordinator whenever today's
 * candidates, the refresh state or the selected context change. The body takes one of three forms:
 * a busy indicator while a refresh runs with nothing yet to show, an empty-state message when
 * there are no candidates, or a scrolling list with one button per candidate. Showing the sheet
 * asks the coordinator to refresh with false, and the header's refresh button asks with true.
 * Clicking a row writes the coordinator's selected context and closes the sheet.
 */
#include "calendar/views/CalendarMeetingPicker.h"

#include "calendar/CalendarCoordinator.h"
#include "calendar/views/CalendarSymbol.h"
#include "calendar/views/CalendarTexts.h"
#include "calendar/views/CalendarViewParts.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace CalendarViewParts;

CalendarMeetingPicker::CalendarMeetingPicker(CalendarCoordinator& coordinator, QWidget* parent)
    : QDialog(parent)
    , m_coordinator(coordinator)
    , m_refresh(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("刷新"))))
    , m_body(new QVBoxLayout)
{
    setWindowTitle(L10n::tr(QStringLiteral("今天的会议")));
    // Window-modal blocks only the parent's window hierarchy, so other top-level windows of the
    // application stay usable while the sheet is open.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(sheetWidth, sheetHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->addWidget(label(L10n::tr(QStringLiteral("今天的会议")), VTColor::textPrimary(), Font::title2));
    header->addStretch();
    auto* done = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("完成")));
    header->addWidget(m_refresh);
    header->addWidget(done);
    column->addLayout(header);
    column->addLayout(m_body, 1);

    // Passes true where showing the sheet passes false; what the flag changes is up to the
    // coordinator.
    connect(m_refresh, &VTButton::clicked, this, [this] { m_coordinator.refreshToday(true); });
    connect(done, &VTButton::clicked, this, &QDialog::close);
    // Any of the three coordinator changes rebuilds the whole body, so every rebuild drops and
    // recreates every row.
    for (auto changed : {&CalendarCoordinator::todayCandidatesChanged, &CalendarCoordinator::isRefreshingChanged,
                         &CalendarCoordinator::selectedContextChanged})
        connect(&m_coordinator, changed, this, &CalendarMeetingPicker::rebuild);
    // Builds the first body now, so the sheet has content before any signal arrives.
    rebuild();
}

void CalendarMeetingPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every show asks for a refresh, after the base class has handled the event.
    m_coordinator.refreshToday(false);
}

bool CalendarMeetingPicker::isSelected(const CalendarEventCandidate& candidate) const
{
    // Matches by title, start and end rather than by an identity, so two candidates that share all
    // three both count as selected.
    const std::optional<MeetingContext> selected = m_coordinator.selectedContext();
    return selected && selected->title == candidate.title && selected->startDate == candidate.startDate
           && selected->endDate == candidate.endDate;
}

void CalendarMeetingPicker::rebuild()
{
    // clear defers the widgets' deletion, which matters when the rebuild comes from a row's own
    // click.
    clear(m_body);
    const bool refreshing = m_coordinator.isRefreshing();
    // The refresh button stays disabled for as long as a refresh runs, even while the list stays
    // on screen.
    m_refresh->setEnabled(!refreshing);
    const QList<CalendarEventCandidate> today = m_coordinator.todayCandidates();
    // The busy state needs both conditions: a refresh over a list that already holds, say, three
    // meetings keeps those three rows and only disables the refresh button.
    if (refreshing && today.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* spinner = new QProgressBar;
        // A 0 to 0 range turns the progress bar into an indeterminate busy indicator.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(64, 6);
        auto* loading = new QVBoxLayout;
        loading->addWidget(spinner, 0, Qt::AlignHCenter);
        VTLabel* reading = label(L10n::tr(QStringLiteral("正在读取会议…")), VTColor::textSecondary(), Font::body);
        reading->setWordWrap(false); // centred between stretches, a wrapping text would take its narrowest width
        loading->addWidget(reading, 0, Qt::AlignHCenter);
        row->addLayout(loading);
        row->addStretch();
        // Stretches above and below, like those either side of the row, centre the loading block
        // in the body.
        m_body->addStretch();
        m_body->addLayout(row);
        m_body->addStretch();
        return;
    }
    // Reached only when no refresh is running, so this is the settled empty state.
    if (today.isEmpty()) {
        m_body->addStretch();
        auto* symbol = new CalendarSymbolView(QStringLiteral("calendar.badge.exclamationmark"),
                                              VTColor::textSecondary(), 40);
        m_body->addWidget(symbol, 0, Qt::AlignHCenter);
        VTLabel* title = label(L10n::tr(QStringLiteral("今天没有找到会议")), VTColor::textPrimary(), Font::title2);
        title->setAlignment(Qt::AlignHCenter);
        m_body->addWidget(title);
        VTLabel* hint = label(L10n::tr(QStringLiteral("你仍可不选择会议，直接开始字幕。")), VTColor::textSecondary(),
                              Font::body);
        hint->setAlignment(Qt::AlignHCenter);
        m_body->addWidget(hint);
        m_body->addStretch();
        return;
    }
    // The list scrolls inside the body, which holds the column's whole stretch factor.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    // Neither the list nor the viewport fills its background, so the sheet's own background shows
    // behind the rows.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const CalendarEventCandidate& candidate : today)
        rows->addWidget(row(candidate));
    // The trailing stretch keeps a short list packed at the top instead of spread over the
    // viewport.
    rows->addStretch();
    scroll->setWidget(list);
    m_body->addWidget(scroll, 1);
}

// Each row is one button whose layout holds the symbol and three text lines. The labels and the
// symbol ignore the mouse, so a click anywhere on the row reaches the button.
VTButton* CalendarMeetingPicker::row(const CalendarEventCandidate& candidate)
{
    auto* button = new VTButton(VTButton::Style::Plain);
    button->setRadius(6);
    button->setAccessibleName(candidate.title);
    // Records the selection as a dynamic property on the button; the symbol chosen below shows the
    // same state.
    button->setProperty("selectedMeeting", isSelected(candidate));
    auto* content = new QHBoxLayout(button);
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(12);
    auto* symbol = new CalendarSymbolView(isSelected(candidate) ? QStringLiteral("checkmark.circle.fill")
                                                                : QStringLiteral("calendar"),
                                          VTColor::textSecondary(), 18);
    content->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The title must come first, because the line after the loop reaches it as itemAt(0).
    for (VTLabel* text : {label(candidate.title, VTColor::textPrimary(), Font::headline),
                          label(CalendarTexts::timeText(candidate.startDate, candidate.endDate),
                                VTColor::textSecondary(), Font::caption),
                          label(CalendarTexts::sourceText(candidate.sources), VTColor::textTertiary(), Font::caption2)}) {
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(text);
    }
    // Lifts the two-line cap that label() puts on headline text, so a long title wraps in full.
    texts->itemAt(0)->widget()->setMaximumHeight(QWIDGETSIZE_MAX); // no line limit here
    content->addLayout(texts, 1);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); // the whole row is the button
    // The height is fixed to the content's size hint, so a wrapping title makes a taller row and
    // the scroll area sums the rows.
    button->setFixedHeight(content->sizeHint().height());
    // The candidate is captured by value, so the handler needs nothing from the list that built
    // it. A rebuild during this handler only schedules this button for deletion through clear, so
    // the handler can still reach close.
    connect(button, &VTButton::clicked, this, [this, candidate] {
        m_coordinator.setSelectedContext(MeetingContext::picked(candidate, m_coordinator.now()));
        close();
    });
    return button;
}
