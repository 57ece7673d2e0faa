#pragma once
// Placed inside the menu panel: names the panel window "vt-menu-panel" (its
// accessibility identifier) as soon as it is inside it (a window it leaves gets
// its earlier name back, so only one window carries it), and, whenever the panel
// is presented, makes the panel the active window on the next turn of the event
// loop, so key presses reach its controls and Tab starts at its first control.
// Presenting several times within one turn activates once.
#include <QObject>
#include <QPointer>

class QWidget;

class VTMenuKeyboardAccess : public QObject {
    Q_OBJECT
public:
    static inline const QString panelIdentifier = QStringLiteral("vt-menu-panel");

    // `anchor` is any widget inside the panel; the component is its child.
    explicit VTMenuKeyboardAccess(QWidget* anchor);

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);

Q_SIGNALS:
    // The panel was made active (for tests and diagnostics).
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adoptWindow();
    void activate();

    QWidget* m_anchor;
    QPointer<QWidget> m_window;
    QString m_windowName; // what m_window was called before it was named
    bool m_presented = false;
    bool m_pending = false;
    bool m_missed = false; // presented while the window was hidden
};
