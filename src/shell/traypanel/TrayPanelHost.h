#pragma once
// Holds the tray panel: a frameless window by the tray icon with the panel's
// content, and its presented state. A click on the tray icon toggles it; so
// does setPresented() from code. The panel closes on Escape, when a command
// dismisses it (AppDelegate::dismissMenuBarPopup) and when another window
// becomes active (a click elsewhere). It is a tool window rather than a popup
// so that input methods work in its term field.
//
// A tray icon takes no keyboard focus, so nothing gets the focus back after
// Escape. Main thread.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>

class MenuContent;
class QSystemTrayIcon;
class QWidget;

class TrayPanelHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)
public:
    // `content` becomes the panel window's only child; `tray` may be null.
    TrayPanelHost(MenuContent* content, QSystemTrayIcon* tray, QObject* parent = nullptr);
    ~TrayPanelHost() override;

    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    void toggle();

    QWidget* window() const { return m_window; }
    MenuContent* content() const { return m_content; }
    // Where the panel opens now: by the tray icon, else at the cursor.
    QRect targetFrame() const;

    // Test seam: milliseconds of a monotonic clock.
    void setClockForTesting(std::function<qint64()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTrayActivated(int reason);
    void open();
    void closed();

    QPointer<QSystemTrayIcon> m_tray;
    QWidget* m_window;
    MenuContent* m_content;
    bool m_presented = false;
    std::function<qint64()> m_now;
    std::optional<qint64> m_closedByClickAt;
};
