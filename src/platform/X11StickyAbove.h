#pragma once
// Keeps a top-level widget above the other windows and on every desktop under
// an EWMH window manager. The manager takes state requests for mapped windows
// only and forgets them when a window is unmapped, so the states ("above",
// "sticky", and every desktop for managers without "sticky") are asked for
// once each time the window is exposed after being shown. Only on the xcb
// platform (X11WindowState). Main thread.
#include <QObject>

class QWidget;

class X11StickyAbove : public QObject {
public:
    // Watches `window` from now on; the watcher belongs to the window.
    static void keep(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit X11StickyAbove(QWidget* window);

    QWidget* m_window;
    bool m_asked = false;
};
