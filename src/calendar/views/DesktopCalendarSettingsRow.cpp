/*
 * Builds the settings row for desktop calendar access: a header with a title and a status area, a
 * fixed explanation, and a warning line. The coordinator is the only source of state. Three of its
 * change signals call rebuild, which empties the status layout, adds the control that fits the
 * macOS authorization and sets or hides the warning. Each time the row is shown, it calls
 * refresh(false).
 */
#include "calendar/views/DesktopCalendarSettingsRow.h"

#include "calendar/CalendarCoordinator.h"
#include "calendar/views/CalendarConsentDialog.h"
#include "calendar/views/CalendarSystemSettings.h"
#include "calendar/views/CalendarViewParts.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace CalendarViewParts;
using Authorization = CalendarProviderAuthorization;

// The status layout starts without a parent; the header layout below takes it in and then owns it.
DesktopCalendarSettingsRow::DesktopCalendarSettingsRow(CalendarCoordinator& coordinator, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_status(new QHBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    QWidget* title = symbolLabel(QStringLiteral("calendar"), L10n::tr(QStringLiteral("系统日历")),
                                 VTColor::textPrimary(), Font::body);
    // Only as wide as their texts: the status sits at the row's end.
    title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    header->addWidget(title);
    header->addStretch();
    m_status->setSpacing(6);
    header->addLayout(m_status);
    column->addLayout(header);
    column->addWidget(label(L10n::tr(QStringLiteral("日历来自 GNOME 日历、Evolution 和在线账户。Vantorel "
                                                    "只读取会议标题、时间和参会者姓名，不会修改你的日历。")),
                            VTColor::textSecondary(), Font::caption));
    // Starts empty; rebuild either fills it with a warning or hides it.
    m_path = label(QString(), VTColor::warning(), Font::caption);
    column->addWidget(m_path);

    // A change in authorizations, in refreshing or in the access request rebuilds both the status
    // area and the warning, so the buttons' enabled states follow the coordinator.
    for (auto changed : {&CalendarCoordinator::authorizationsChanged, &CalendarCoordinator::isRefreshingChanged,
                         &CalendarCoordinator::isRequestingDesktopAccessChanged})
        connect(&m_coordinator, changed, this, &DesktopCalendarSettingsRow::rebuild);
    CalendarConsentDialogPrompt::installIfNone();
    // Builds the first state now, because the signals only report later changes.
    rebuild();
}

void DesktopCalendarSettingsRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_coordinator.refresh(false); // also brings the access state up to date
}

void DesktopCalendarSettingsRow::rebuild()
{
    // clear detaches the old controls at once but deletes them later, so if a click leads to a
    // rebuild, the clicked button still exists until its handler returns.
    clear(m_status);
    buildStatusControl();
    const CalendarAuthorizations authorizations = m_coordinator.authorizations();
    QString path;
    // Only the macOS entry is read, and without one the warning stays hidden. needsReconnect gives
    // the permission hint, restricted gives the missing-service hint, and notDetermined or
    // authorized give no text.
    if (authorizations.contains(CalendarSource::macOS)) {
        switch (authorizations.value(CalendarSource::macOS)) {
        case Authorization::denied:
        case Authorization::needsReconnect:
            path = L10n::tr(QStringLiteral("请在“日历权限”中允许 Vantorel 读取日历。"));
            break;
        case Authorization::restricted:
            path = L10n::tr(QStringLiteral(
                "未找到日历服务。请安装 evolution-data-server，并在 GNOME 日历或 Evolution 中添加日历。"));
            break;
        case Authorization::notDetermined:
        case Authorization::authorized:
            break;
        }
    }
    m_path->setText(path);
    m_path->setVisible(!path.isEmpty());
}

void DesktopCalendarSettingsRow::buildStatusControl()
{
    const CalendarAuthorizations authorizations = m_coordinator.authorizations();
    // An absent entry counts as notDetermined, so the row then offers the allow link.
    const Authorization state = authorizations.value(CalendarSource::macOS, Authorization::notDetermined);
    // Makes a new button on each call; the denied, restricted and needsReconnect cases each add
    // one.
    const auto settingsButton = [this] {
        auto* settings = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("日历权限…")));
        connect(settings, &VTButton::clicked, this, [] { CalendarSystemSettings::open(); });
        return settings;
    };
    switch (state) {
    case Authorization::notDetermined: {
        auto* allow = new VTButton(VTButton::Style::Link, L10n::tr(QStringLiteral("允许访问")));
        // Disabled while a refresh or an access request runs; the change signals rebuild the row,
        // which enables it again once both have ended.
        allow->setEnabled(!m_coordinator.isRefreshing() && !m_coordinator.isRequestingDesktopAccess());
        connect(allow, &VTButton::clicked, this, [this] { m_coordinator.requestDesktopAccess(); });
        m_status->addWidget(allow);
        break;
    }
    case Authorization::authorized: {
        QWidget* connected = symbolLabel(QStringLiteral("checkmark.circle.fill"), L10n::tr(QStringLiteral("已连接")),
                                         VTColor::textSecondary(), Font::body);
        connected->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        m_status->addWidget(connected);
        break;
    }
    case Authorization::denied:
    case Authorization::restricted:
        m_status->addWidget(settingsButton());
        break;
    case Authorization::needsReconnect: {
        auto* retry = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("重试")));
        // Unlike the allow link, retry is disabled only by a running access request, not by a
        // refresh.
        retry->setEnabled(!m_coordinator.isRequestingDesktopAccess());
        connect(retry, &VTButton::clicked, this, [this] { m_coordinator.requestDesktopAccess(); });
        m_status->addWidget(retry);
        m_status->addWidget(settingsButton());
        break;
    }
    }
}
