/*
 * A card that shows the calendar coordinator's state for the coming meeting and lets the user
 * pick, change or clear it. Every coordinator change signal calls rebuild. rebuild empties the
 * layout and builds either the compact running view or the content for the current
 * presentationState, and paintEvent draws the matching background. While a session runs, the card
 * offers no actions: the picker is closed, showPicker does nothing and no refresh is requested.
 * Showing the card, or ending a session while visible, asks the coordinator to refresh without
 * forcing.
 */
#include "calendar/views/CalendarMeetingCard.h"

#include "calendar/CalendarCoordinator.h"
#include "calendar/views/CalendarConsentDialog.h"
#include "calendar/views/CalendarMeetingPicker.h"
#include "calendar/views/CalendarSystemSettings.h"
#include "calendar/views/CalendarTexts.h"
#include "calendar/views/CalendarViewParts.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace CalendarViewParts;

namespace {

VTButton* button(VTButton::Style style, const QString& key, QWidget* parent)
{
    return new VTButton(style, L10n::tr(key), parent);
}

} // namespace

CalendarMeetingCard::CalendarMeetingCard(CalendarCoordinator& coordinator, bool isRunning, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_running(isRunning)
    , m_layout(new QVBoxLayout(this))
{
    // All four signals lead to the same full rebuild. Every button and label is recreated each
    // time, so no pointer into an older build may be kept.
    for (auto changed : {&CalendarCoordinator::presentationStateChanged, &CalendarCoordinator::candidatesChanged,
                         &CalendarCoordinator::selectedContextChanged, &CalendarCoordinator::isRefreshingChanged})
        connect(&m_coordinator, changed, this, &CalendarMeetingCard::rebuild);
    // Installed here so that a request for access started from this card has a dialog to show. A
    // prompt already installed is kept.
    CalendarConsentDialogPrompt::installIfNone();
    rebuild();
}

void CalendarMeetingCard::setRunning(bool running)
{
    // An unchanged value returns early, avoiding both a rebuild and a refresh.
    if (m_running == running)
        return;
    m_running = running;
    // A running session fixes its meeting: the sheet goes with the box.
    if (running && m_picker)
        m_picker->close();
    rebuild();
    // Leaving a session refreshes only while the card is on screen. A hidden card refreshes later,
    // in showEvent.
    if (!running && isVisible())
        m_coordinator.refresh(false);
}

void CalendarMeetingCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_running)
        m_coordinator.refresh(false); // the five-minute cache decides whether anything is read
}

void CalendarMeetingCard::showPicker()
{
    if (m_running)
        return;
    // An existing picker is reused and only shown and raised again.
    if (!m_picker) {
        m_picker = new CalendarMeetingPicker(m_coordinator, this);
        m_picker->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_picker->show();
    m_picker->raise();
}

void CalendarMeetingCard::paintEvent(QPaintEvent*)
{
    if (m_running && !m_coordinator.selectedContext())
        return; // nothing at all
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel edge inside the widget; corners have a 10-pixel
    // radius.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // A running card gets only a faint fill (text colour at 4% opacity) and no edge.
    if (m_running) {
        QColor fill = VTColor::textPrimary().resolve(this);
        fill.setAlphaF(0.04);
        painter.fillPath(shape, fill);
        return;
    }
    painter.fillPath(shape, VTColor::surfaceRaised().resolve(this));
    QColor edge = VTColor::textPrimary().resolve(this);
    edge.setAlphaF(0.08);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

void CalendarMeetingCard::rebuild()
{
    // Both builders set their own margins and spacing, so nothing carries over from the previous
    // state.
    clear(m_layout);
    if (m_running)
        buildRunning();
    else
        buildContent();
    // Repaint, since the background depends on m_running and on the selection as well.
    update();
}

void CalendarMeetingCard::buildRunning()
{
    const std::optional<MeetingContext> selected = m_coordinator.selectedContext();
    if (!selected) {
        // No selected meeting: zero margins and no widgets, and paintEvent also draws nothing, so
        // the card takes no visible space.
        m_layout->setContentsMargins(0, 0, 0, 0);
        return;
    }
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(6);
    m_layout->addWidget(label(selected->title, VTColor::textPrimary(), Font::headline));
    m_layout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), L10n::tr(QStringLiteral("已用于这场会议")),
                                    VTColor::textSecondary(), Font::caption));
}

void CalendarMeetingCard::buildContent()
{
    m_layout->setContentsMargins(14, 12, 14, 14);
    m_layout->setSpacing(10);
    m_layout->addWidget(symbolLabel(QStringLiteral("calendar"), L10n::tr(QStringLiteral("日历会议")),
                                    VTColor::textPrimary(), Font::headline));

    // Each state adds its own widgets below the shared heading. A state whose data is missing
    // shows only the heading.
    switch (m_coordinator.presentationState()) {
    case CalendarPresentationState::needsAccess: {
        m_layout->addWidget(label(L10n::tr(QStringLiteral(
                                      "连接系统日历，开会前选择会议，Vantorel 会用标题和参会者姓名准备术语。")),
                                  VTColor::textSecondary(), Font::caption));
        VTButton* allow = button(VTButton::Style::Link, QStringLiteral("允许访问日历"), this);
        // The link only asks the coordinator; the card changes when presentationState changes and
        // rebuild runs.
        connect(allow, &VTButton::clicked, this, [this] { m_coordinator.requestDesktopAccess(); });
        m_layout->addWidget(allow, 0, Qt::AlignLeft);
        break;
    }
    case CalendarPresentationState::loading: {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0); // indeterminate
        spinner->setTextVisible(false);
        spinner->setFixedSize(48, 6);
        row->addWidget(spinner);
        // The text takes the row's width: beside a stretch it would wrap at its narrowest.
        row->addWidget(label(L10n::tr(QStringLiteral("正在读取会议…")), VTColor::textSecondary(), Font::body), 1);
        m_layout->addLayout(row);
        break;
    }
    case CalendarPresentationState::denied: {
        m_layout->addWidget(label(L10n::tr(QStringLiteral("Vantorel 没有日历权限，仍可直接开始字幕。")),
                                  VTColor::textSecondary(), Font::caption));
        // The denied state offers the system settings rather than asking again.
        VTButton* settings = button(VTButton::Style::Quiet, QStringLiteral("日历权限…"), this);
        connect(settings, &VTButton::clicked, this, [] { CalendarSystemSettings::open(); });
        m_layout->addWidget(settings, 0, Qt::AlignLeft);
        break;
    }
    case CalendarPresentationState::empty: {
        auto* row = new QHBoxLayout;
        row->addWidget(label(L10n::tr(QStringLiteral("接下来没有找到会议。")), VTColor::textSecondary(), Font::caption),
                       1);
        VTButton* refresh = button(VTButton::Style::Quiet, QStringLiteral("刷新"), this);
        // Disabled while a refresh runs; isRefreshingChanged rebuilds the card and so re-enables
        // it. This button forces the refresh (true), unlike the show and session-end refreshes.
        refresh->setEnabled(!m_coordinator.isRefreshing());
        connect(refresh, &VTButton::clicked, this, [this] { m_coordinator.refresh(true); });
        row->addWidget(refresh);
        m_layout->addLayout(row);
        break;
    }
    case CalendarPresentationState::candidates: {
        const QList<CalendarEventCandidate> candidates = m_coordinator.candidates();
        // The candidates state with an empty list shows only the heading.
        if (candidates.isEmpty())
            break;
        // Only the first candidate is shown here; the rest are reached through the picker. It is
        // captured by value, so its button still uses this candidate even if the coordinator's
        // list changes before the next rebuild.
        const CalendarEventCandidate first = candidates.first();
        m_layout->addWidget(candidateDetails(first));
        auto* row = new QHBoxLayout;
        VTButton* use = button(VTButton::Style::Quiet, QStringLiteral("用于这场会议"), this);
        connect(use, &VTButton::clicked, this, [this, first] {
            // The coordinator's clock stamps the pick, not the wall clock.
            m_coordinator.setSelectedContext(MeetingContext::picked(first, m_coordinator.now()));
        });
        VTButton* today = button(VTButton::Style::Quiet, QStringLiteral("今天的会议…"), this);
        connect(today, &VTButton::clicked, this, &CalendarMeetingCard::showPicker);
        row->addWidget(use);
        row->addWidget(today);
        row->addStretch();
        m_layout->addLayout(row);
        break;
    }
    case CalendarPresentationState::selected: {
        const std::optional<MeetingContext> selected = m_coordinator.selectedContext();
        // The selected state without a selection shows only the heading.
        if (!selected)
            break;
        m_layout->addWidget(label(selected->title, VTColor::textPrimary(), Font::headline));
        m_layout->addWidget(label(CalendarTexts::timeText(selected->startDate, selected->endDate),
                                  VTColor::textSecondary(), Font::caption));
        auto* row = new QHBoxLayout;
        row->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), L10n::tr(QStringLiteral("已用于这场会议")),
                                   VTColor::textSecondary(), Font::body));
        row->addStretch();
        VTButton* change = button(VTButton::Style::Quiet, QStringLiteral("更换会议"), this);
        connect(change, &VTButton::clicked, this, &CalendarMeetingCard::showPicker);
        VTButton* clearButton = button(VTButton::Style::Quiet, QStringLiteral("清除"), this);
        // Clearing sets no selection; selectedContextChanged then rebuilds the card into whatever
        // state the coordinator reports.
        connect(clearButton, &VTButton::clicked, this, [this] { m_coordinator.setSelectedContext(std::nullopt); });
        row->addWidget(change);
        row->addWidget(clearButton);
        m_layout->addLayout(row);
        break;
    }
    }
}

QWidget* CalendarMeetingCard::candidateDetails(const CalendarEventCandidate& candidate)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(candidate.title, VTColor::textPrimary(), Font::headline));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QStringList details{CalendarTexts::timeText(candidate.startDate, candidate.endDate),
                        CalendarTexts::sourceText(candidate.sources)};
    // The attendee count appears only when there are names. With three names, "%@ 位参会者" becomes "3
    // 位参会者".
    if (!candidate.attendeeNames.isEmpty())
        details << fillPlaceholders(L10n::tr(QStringLiteral("%@ 位参会者")),
                                    {QString::number(candidate.attendeeNames.size())});
    for (const QString& detail : details) {
        VTLabel* text = label(detail, VTColor::textSecondary(), Font::caption);
        // Details keep to one line each, side by side, and the stretch after them holds them to
        // the left.
        text->setWordWrap(false);
        row->addWidget(text);
    }
    row->addStretch();
    column->addLayout(row);
    return box;
}
