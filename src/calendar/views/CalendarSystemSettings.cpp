/*
 * Builds the calendar-access window: a consent switch kept in step with CalendarConsent, a service
 * line filled by an asynchronous probe each time the window is shown, and an online-accounts
 * button present only when that program is found. The switch and the consent update each other
 * without looping: showConsent sets the switch with its signals blocked, and a toggle writes
 * consent only when it differs from what is stored. The CalendarSystemSettings functions keep at
 * most one window in a static QPointer, which becomes null when the window deletes itself on
 * close.
 */
#include "calendar/views/CalendarSystemSettings.h"

#include "calendar/eds/EdsRegistry.h"
#include "calendar/views/CalendarViewParts.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace CalendarViewParts;

CalendarAccessWindow::CalendarAccessWindow(CalendarConsent& consent, ServiceProbe probe, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_consent(consent)
    , m_probe(std::move(probe))
    , m_switch(new VTNativeSwitch(L10n::tr(QStringLiteral("允许 Vantorel 读取日历"))))
{
    setWindowTitle(L10n::tr(QStringLiteral("日历权限")));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(label(L10n::tr(QStringLiteral("日历权限")), VTColor::textPrimary(), Font::title2));
    column->addWidget(m_switch);
    m_service = label(QString(), VTColor::textSecondary(), Font::caption);
    column->addWidget(m_service);
    // Looked up once, at construction; when the program is not on the executable search path the
    // button is left out entirely.
    const QString program = onlineAccountsProgram();
    if (!program.isEmpty()) {
        auto* accounts = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("打开在线账户")));
        connect(accounts, &VTButton::clicked, this,
                [program] { QProcess::startDetached(program, {QStringLiteral("online-accounts")}); });
        column->addWidget(accounts, 0, Qt::AlignLeft);
    }
    column->addStretch();

    showConsent();
    connect(&m_consent, &CalendarConsent::changed, this, &CalendarAccessWindow::showConsent);
    connect(m_switch, &VTNativeSwitch::toggled, this, [this](bool on) {
        // Writes only when the switch disagrees with the stored value, so a toggle that matches
        // what is stored changes nothing.
        if ((m_consent.stored() == CalendarConsent::granted()) != on)
            m_consent.setGranted(on);
    });
}

QString CalendarAccessWindow::onlineAccountsProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
}

void CalendarAccessWindow::showConsent()
{
    // Blocking the switch's signals keeps this update from being taken for a user toggle and
    // written back.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(m_consent.stored() == CalendarConsent::granted());
}

void CalendarAccessWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    probeService();
}

QCoro::Task<> CalendarAccessWindow::probeService()
{
    // Clearing first makes serviceFound() report no answer while the probe runs.
    m_serviceFound.reset();
    m_service->setText(L10n::tr(QStringLiteral("正在查找日历服务…")));
    // The window can be closed and deleted while the probe is awaited; the guard keeps the lines
    // after the await from touching it then.
    QPointer<CalendarAccessWindow> self(this);
    // With no probe set, the service counts as not found.
    const bool found = m_probe ? co_await m_probe() : false;
    if (!self)
        co_return;
    m_serviceFound = found;
    m_service->setText(found ? L10n::tr(QStringLiteral("已找到日历服务。"))
                             : L10n::tr(QStringLiteral("未找到日历服务。请安装 evolution-data-server，并在 GNOME "
                                                       "日历或 Evolution 中添加日历。")));
}

namespace CalendarSystemSettings {
namespace {
QPointer<CalendarAccessWindow>& openWindow()
{
    static QPointer<CalendarAccessWindow> window;
    return window;
}

QCoro::Task<bool> probeRegistry()
{
    // Passes a five-second duration to EdsRegistry::open and reports only whether the registry was
    // reachable.
    const EdsRegistryResult reached = co_await EdsRegistry::open(std::chrono::seconds(5));
    co_return reached.reachable();
}
} // namespace

void open()
{
    QPointer<CalendarAccessWindow>& window = openWindow();
    // The QPointer becomes null once the window is deleted, so opening after a close builds a
    // fresh window, which probes again when shown.
    if (!window) {
        window = new CalendarAccessWindow(CalendarConsent::shared(), probeRegistry);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Showing, raising and activating together bring an already open window to the front.
    window->show();
    window->raise();
    window->activateWindow();
}

CalendarAccessWindow* window()
{
    return openWindow();
}

} // namespace CalendarSystemSettings
