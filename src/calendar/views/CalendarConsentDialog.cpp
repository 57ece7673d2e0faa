/*
 * Builds the consent dialog and the prompt that shows it. The dialog records which button was
 * pressed, then accepts. CalendarConsentDialogPrompt::ask creates one dialog per question, copies
 * the answer out when the dialog finishes, and waits until the dialog is destroyed;
 * WA_DeleteOnClose brings that about after closing. The shown hook is a process-wide static, read
 * on each ask.
 */
#include "calendar/views/CalendarConsentDialog.h"

#include "calendar/views/CalendarViewParts.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

using namespace CalendarViewParts;

CalendarConsentDialog::CalendarConsentDialog(QWidget* parent)
    : QDialog(parent)
    , m_refuse(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("不允许"))))
    , m_allow(new VTButton(VTButton::Style::Filled, L10n::tr(QStringLiteral("允许"))))
{
    setWindowTitle(L10n::tr(QStringLiteral("日历权限")));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(label(L10n::tr(QStringLiteral("允许 Vantorel 读取你的日历？")), VTColor::textPrimary(),
                            Font::headline));
    column->addWidget(label(L10n::tr(QStringLiteral("Vantorel 只读取会议标题、时间和参会者姓名，不会修改你的日历。")),
                            VTColor::textSecondary(), Font::body));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_refuse);
    buttons->addWidget(m_allow);
    column->addLayout(buttons);
    // Both buttons accept, so the dialog's result code cannot tell them apart; m_answer does. A
    // dialog closed any other way keeps `closed`.
    connect(m_refuse, &VTButton::clicked, this, [this] {
        m_answer = CalendarConsentAnswer::refuse;
        accept();
    });
    connect(m_allow, &VTButton::clicked, this, [this] {
        m_answer = CalendarConsentAnswer::allow;
        accept();
    });
}

namespace {
std::function<void(CalendarConsentDialog*)>& shownHook()
{
    static std::function<void(CalendarConsentDialog*)> hook;
    return hook;
}
} // namespace

void CalendarConsentDialogPrompt::setShownHookForTesting(std::function<void(CalendarConsentDialog*)> hook)
{
    shownHook() = std::move(hook);
}

void CalendarConsentDialogPrompt::installIfNone()
{
    if (!CalendarConsentPrompt::installed())
        CalendarConsentPrompt::install(std::make_shared<CalendarConsentDialogPrompt>());
}

QCoro::Task<CalendarConsentAnswer> CalendarConsentDialogPrompt::ask()
{
    auto* dialog = new CalendarConsentDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose); // deleted later, never inside show() or the hook
    // Held by a shared_ptr because the dialog is gone when the coroutine resumes. The value is
    // copied at `finished`, and stays `closed` if that signal never fires.
    const auto answer = std::make_shared<CalendarConsentAnswer>(CalendarConsentAnswer::closed);
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog] { *answer = dialog->answer(); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (shownHook())
        shownHook()(dialog);
    // Resumes only once the dialog is destroyed, so the answer read next is the one stored at
    // `finished`.
    co_await qCoro(dialog, &QObject::destroyed);
    co_return *answer;
}
