/*
 * Owns at most one onboarding window, held through a QPointer: show() builds it lazily, and
 * setWindow() or rerun() discards it. The window holds one OnboardingView whose finish callback
 * reaches finish() through a guarded pointer, so it does nothing once the controller is gone.
 * finish() stores "onboarded" before hiding the window and, if asked, enters the main window.
 */
#include "onboarding/OnboardingController.h"

#include "foundation/L10n.h"
#include "onboarding/OnboardingView.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

OnboardingController& OnboardingController::shared()
{
    // Never deleted, so the destructor below does not run for the shared instance.
    static auto* instance = new OnboardingController(); // lives as long as the process
    return *instance;
}

OnboardingController::OnboardingController(CaptionState* state, SettingsStore* settings, QObject* parent)
    : QObject(parent), m_state(state), m_settings(settings), m_permissions(&PermissionServices::live)
{
}

OnboardingController::~OnboardingController()
{
    // Deleting through a null QPointer does nothing, so a window that is already gone is fine
    // here.
    delete m_window.data();
}

QWidget* OnboardingController::window() const
{
    return m_window.data();
}

void OnboardingController::setWindow(QWidget* window)
{
    // Passing in the current window again must not delete it.
    if (m_window == window)
        return;
    if (m_window) {
        m_window->hide();
        // deleteLater defers destruction, so a call made from code running inside that window can
        // return before the window is destroyed.
        m_window->deleteLater();
    }
    m_window = window;
}

void OnboardingController::rerun()
{
    if (m_window)
        m_window->hide();
    setWindow(nullptr);
    show();
}

void OnboardingController::show()
{
    // An existing window is reused, which keeps its page and typed text after a close.
    if (!m_window)
        m_window = createWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QWidget* OnboardingController::createWindow()
{
    // Titled and closable only: no minimise or maximise button, no resizing.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    window->setObjectName(windowName);
    // Looked up once: a later change of language keeps this title.
    window->setWindowTitle(L10n::tr(QStringLiteral("欢迎使用 Vantorel")));
    window->setFixedSize(contentWidth, contentHeight);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    CaptionState& state = m_state ? *m_state : CaptionState::shared();
    QPointer<OnboardingController> self(this);
    layout->addWidget(new OnboardingView(
        state,
        [self](bool openMain) {
            // The guard drops the call if the controller has been destroyed while the view lived
            // on.
            if (self)
                self->finish(openMain);
        },
        m_permissions()));
    // Centred in the primary screen's free area; with no primary screen the window keeps its
    // default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

void OnboardingController::finish(bool openMain)
{
    SettingsStore& settings = m_settings ? *m_settings : SettingsStore::standard();
    settings.setValue(QStringLiteral("onboarded"), true);
    if (m_window)
        m_window->hide();
    if (openMain)
        AppDelegate::enter();
}
