#pragma once
// The help page of the main window: how to use the program, what leaves the
// machine, what it needs, a link that runs the first-run window again, and the
// about block. Static text apart from the hotkey in the second step (it follows
// every reinstall of the global hotkey; without one, the command to bind
// instead) and the records folder in the fourth (read each time the page is
// shown). Main thread.
#include <QWidget>

#include <functional>

class AboutView;
class VTButton;
class VTLabel;

class HelpView : public QWidget {
    Q_OBJECT
public:
    // What the re-run link does; the default asks the shell to rerun the
    // process's first-run window (VantorelApp::rerunOnboarding).
    using Rerun = std::function<void()>;
    explicit HelpView(QWidget* parent = nullptr, Rerun rerun = {});

    // The five texts of "怎么用", in order.
    QList<VTLabel*> usageLines() const { return m_usage; }
    VTLabel* hotkeyStep() const { return m_usage.at(1); }
    VTLabel* recordsStep() const { return m_usage.at(3); }
    VTButton* rerunButton() const { return m_rerun; }
    AboutView* about() const { return m_about; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshHotkey();
    void refreshRecordsFolder();

    QList<VTLabel*> m_usage;
    VTButton* m_rerun;
    AboutView* m_about;
};
