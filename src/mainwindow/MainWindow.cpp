/*
 * Builds the top-level window around a MainWindowView and keeps one shared instance for present()
 * and existing(); it also logs which control in this window gains keyboard focus.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/MainWindowLog.h"
#include "mainwindow/MainWindowView.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<MainWindow>& presented()
{
    // A QPointer, so it becomes null once the window is deleted, and present() then builds a new
    // one.
    static QPointer<MainWindow> window;
    return window;
}
} // namespace

// Delegates with empty actions, which MainWindowView fills with its default sign-out.
MainWindow::MainWindow(CaptionState& state, QWidget* parent) : MainWindow(state, MainWindowActions{}, parent) {}

MainWindow::MainWindow(CaptionState& state, MainWindowActions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new MainWindowView(state, std::move(actions)))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vantorel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setMinimumSize(MainWindowView::minimumWindowSize);
    resize(defaultSize);
    // Only pointers are compared: this also runs while the window's children go.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            qCInfo(lcMainWindow).noquote() << "keyboard focus:" << mainWindowFocusName(now);
    });
}

MainWindow& MainWindow::present(CaptionState& state)
{
    QPointer<MainWindow>& window = presented();
    if (!window)
        window = new MainWindow(state);
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

MainWindow* MainWindow::existing()
{
    return presented();
}
