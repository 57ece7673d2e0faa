#pragma once
// The main window: a top-level window named "main", titled "Vantorel", 960 by
// 620 when first shown and never smaller than 780 by 520. Closing hides it; the
// next opening shows the same window on the session's current page.
#include <QWidget>

class CaptionState;
class MainWindowView;
struct MainWindowActions;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{960, 620};

    explicit MainWindow(CaptionState& state, QWidget* parent = nullptr);
    MainWindow(CaptionState& state, MainWindowActions actions, QWidget* parent = nullptr);

    MainWindowView* view() const { return m_view; }

    // Shows the window (creating it over `state` on first use) and brings it
    // to the front. The application's opener calls this.
    static MainWindow& present(CaptionState& state);
    // The window present() made, if any.
    static MainWindow* existing();

private:
    MainWindowView* m_view;
};
