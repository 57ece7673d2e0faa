#pragma once
// A floating window that takes the keyboard only when it is clicked. Shown, or
// moved and resized, it never becomes the active window: it is shown without
// activation (_NET_WM_USER_TIME 0 on X11) and, while it is not active, tells
// the window manager that it takes no input focus (WM_HINTS input false), so
// that no focus rule of the manager (focus on map, or the fallback to another
// window when the active one closes) hands it the keyboard. A press of a mouse
// button inside lifts that and asks for activation with the press's own time;
// once the window is no longer active, or hidden, it takes no focus again.
// Main thread.
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

class WindowClickFocus : public QObject {
    Q_OBJECT
public:
    // Watches the top-level `window` from now on (call before it is first
    // shown); the watcher belongs to the window.
    static WindowClickFocus* keep(QWidget* window);
    static WindowClickFocus* of(const QWidget* window);

    // Whether the window currently tells the manager that it takes no focus.
    bool refusesFocus() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowClickFocus(QWidget* window);
    void refuse(bool refuse);
    void watchHandle();

    QWidget* m_window;
    QPointer<QWindow> m_handle;
};
