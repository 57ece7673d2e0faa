/*
 * Watches UI-language changes and, while the page is visible, presents or withdraws a window-modal
 * restart alert. languageChanged asks LanguageRelaunchRule whether a restart is needed, and
 * offersRelaunch picks the alert's form. The finished handler clears m_alert and, if the relaunch
 * button was clicked, runs relaunch. relaunch checks the session again, starts a new instance
 * through the test seam or AppRelauncher, then quits through the shared quit action, or shows a
 * failure box held in m_failure. Boxes are children of the page's window and are deleted later,
 * and the QPointer members read null once a box is gone.
 */
#include "mainwindow/languages/LanguageRelaunchPrompt.h"

#include "foundation/L10n.h"
#include "mainwindow/languages/LanguageRelaunchRule.h"
#include "session/AppLanguagePreference.h"
#include "session/AppRelauncher.h"
#include "session/CaptionState.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {
// One quit action shared by all prompts, held in a function-local static so it exists before
// setQuitAction is first called.
std::function<void()>& quitAction()
{
    static std::function<void()> action;
    return action;
}

void quitApplication()
{
    // An empty std::function tests false, so an unset action falls back to leaving the event loop
    // with status 0 on the next turn.
    if (const std::function<void()>& quit = quitAction())
        quit();
    else
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
} // namespace

LanguageRelaunchPrompt::LanguageRelaunchPrompt(CaptionState& state, QWidget* page)
    : QObject(page)
    , m_state(state)
    , m_page(page)
{
    // Queued: the alert comes up once everything that follows the change (the
    // looked-up texts, the page redrawn in them) has taken it in.
    connect(&state, &CaptionState::uiLanguageChanged, this, &LanguageRelaunchPrompt::languageChanged,
            Qt::QueuedConnection);
}

// Leaving the page takes a pending alert with it.
LanguageRelaunchPrompt::~LanguageRelaunchPrompt()
{
    withdraw();
}

void LanguageRelaunchPrompt::setQuitAction(std::function<void()> quit)
{
    quitAction() = std::move(quit);
}

bool LanguageRelaunchPrompt::showing() const
{
    return !m_alert.isNull();
}

QMessageBox* LanguageRelaunchPrompt::alert() const
{
    return m_alert;
}

QMessageBox* LanguageRelaunchPrompt::failureMessage() const
{
    return m_failure;
}

QString LanguageRelaunchPrompt::processLanguage() const
{
    // The test override wins when it is set; otherwise AppLanguagePreference is read afresh on
    // each call.
    return m_processLanguage.value_or(AppLanguagePreference::processLanguage());
}

bool LanguageRelaunchPrompt::offersRelaunch() const
{
    // starting counts as live, so a session that is still coming up also gets the runningOnly
    // form.
    return relaunchPromptForm(m_state.running() || m_state.starting(), m_state.hasPendingFinalWork())
        == RelaunchPromptForm::offerRelaunch;
}

void LanguageRelaunchPrompt::languageChanged()
{
    // A change back to the running family, or to an unsupported code, removes a pending alert
    // instead of leaving an outdated offer open.
    if (!relaunchPromptWanted(m_state.uiLanguage(), processLanguage())) {
        withdraw();
        return;
    }
    // At most one alert is open at a time. A change made while the page is hidden presents
    // nothing, and nothing is presented when the page is shown later either.
    if (!m_alert && m_page && m_page->isVisible())
        present();
}

void LanguageRelaunchPrompt::present()
{
    // The window is the parent so that the window-modal box blocks that whole window, not just the
    // page.
    auto* box = new QMessageBox(m_page->window());
    box->setObjectName(QStringLiteral("vt-language-relaunch-prompt"));
    box->setWindowTitle(QStringLiteral("Vantorel"));
    box->setIcon(QMessageBox::Information);
    box->setText(L10n::tr(QStringLiteral("重新启动以完成语言切换")));
    // This stays null in the runningOnly form, so the finished handler cannot lead to a relaunch
    // from that form.
    QPushButton* relaunchButton = nullptr;
    if (offersRelaunch()) {
        box->setInformativeText(L10n::tr(QStringLiteral("文件选择框等系统界面需要重新启动 Vantorel 才能切换语言。")));
        relaunchButton = box->addButton(L10n::tr(QStringLiteral("立即重新启动")), QMessageBox::AcceptRole);
        relaunchButton->setObjectName(QStringLiteral("vt-language-relaunch-now"));
        QPushButton* later = box->addButton(L10n::tr(QStringLiteral("稍后")), QMessageBox::RejectRole);
        later->setObjectName(QStringLiteral("vt-language-relaunch-later"));
        box->setDefaultButton(relaunchButton);
        box->setEscapeButton(later);
    } else {
        box->setInformativeText(L10n::tr(
            QStringLiteral("字幕运行中。为避免中断，文件选择框等系统界面会在下次启动 Vantorel 时切换语言。")));
        QPushButton* ok = box->addButton(L10n::tr(QStringLiteral("好")), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("vt-language-relaunch-ok"));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    // Any button dismisses it; the choice is read once it has closed.
    connect(box, &QMessageBox::finished, this, [this, box, relaunchButton] {
        const bool relaunchChosen = relaunchButton && box->clickedButton() == relaunchButton;
        // The check stops a closing box from clearing the pointer when m_alert already refers to a
        // different box.
        if (m_alert == box)
            m_alert = nullptr;
        box->deleteLater();
        if (relaunchChosen)
            relaunch();
    });
    box->setWindowModality(Qt::WindowModal);
    // m_alert is set before open, so showing() is already true while the box comes up.
    m_alert = box;
    // open returns at once, unlike exec; the user's answer arrives through finished.
    box->open();
}

void LanguageRelaunchPrompt::withdraw()
{
    QMessageBox* box = m_alert;
    m_alert = nullptr;
    if (!box)
        return;
    // Cutting this box's connections to the prompt means a withdrawn box never runs the finished
    // handler and so can never relaunch.
    box->disconnect(this);
    box->hide();
    box->deleteLater();
}

void LanguageRelaunchPrompt::relaunch()
{
    // Captions may have started since the alert was shown: quitting now would
    // stop them or linger for their final work while the new instance starts.
    if (!offersRelaunch()) {
        // If captions started after the alert was shown, the alert is shown again, now in the
        // runningOnly form, instead of quitting.
        if (m_page)
            present();
        return;
    }
    // The new instance must start before quitting; if it fails, the running instance stays and
    // only the failure message appears.
    const bool launched = m_launch ? m_launch() : AppRelauncher::launchNewInstance();
    if (launched)
        quitApplication();
    else
        reportFailure();
}

void LanguageRelaunchPrompt::reportFailure()
{
    if (!m_page)
        return;
    // An earlier failure box is replaced. m_failure is already null if that box deleted itself,
    // and deleting null does nothing.
    delete m_failure;
    auto* box = new QMessageBox(m_page->window());
    box->setObjectName(QStringLiteral("vt-language-relaunch-failed"));
    box->setWindowTitle(QStringLiteral("Vantorel"));
    box->setIcon(QMessageBox::Warning);
    box->setText(L10n::tr(QStringLiteral("无法重新启动，请退出后重新打开 Vantorel。")));
    box->addButton(L10n::tr(QStringLiteral("好")), QMessageBox::AcceptRole);
    // The box deletes itself once it closes, after which m_failure reads null.
    connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    box->setWindowModality(Qt::WindowModal);
    m_failure = box;
    box->open();
}
