#pragma once
// Whether a window shows where its keyboard focus is.
//
// A click says nothing about the keyboard: after a pointer press in a window
// its focus ring goes away (the focus itself stays), and the window opens
// without one. The next key press in it, or a focus moved by Tab, Backtab or a
// shortcut, brings the ring back. Controls that take typed text show their
// ring whenever they have the focus, however they got it: that is where the
// typing goes.
//
// One application-wide event filter keeps the flag per top-level window; it
// is installed by the first ring that asks. Main thread.
#include <QObject>

class QWidget;

class VTFocusVisibility : public QObject {
    Q_OBJECT
public:
    static VTFocusVisibility& instance();

    // The window of `control` shows its focus (false until a key or a
    // keyboard focus move in it).
    static bool inWindowOf(const QWidget* control);
    // A focused `control` draws its ring: it takes typed text, or its window
    // shows its focus.
    static bool ringFor(const QWidget* control);
    static void setInWindow(QWidget* window, bool visible);

Q_SIGNALS:
    // The flag of `window` changed.
    void changed(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VTFocusVisibility();
};
