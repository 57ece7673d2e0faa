#pragma once
// The colours a system-tray host publishes for its icons: the foreground colour,
// the first of the four in _NET_SYSTEM_TRAY_COLORS on the window that owns the
// tray selection of our screen. Followed live: a host that appears, leaves or
// changes its colours is noticed. Main thread.
#include <QColor>
#include <QObject>

#include <memory>
#include <optional>

class X11Connection;

class X11TrayColors : public QObject {
    Q_OBJECT
public:
    // Over a connection of its own; without an X display it never has a colour.
    explicit X11TrayColors(QObject* parent = nullptr);
    ~X11TrayColors() override;

    // The host's foreground colour, or none (no display, no host, or a host
    // that publishes no colours).
    std::optional<QColor> foreground() const { return m_foreground; }

Q_SIGNALS:
    void foregroundChanged();

private:
    void handle(union _XEvent& event);
    void findHost();
    void readColors();
    void setForeground(std::optional<QColor> color);

    std::unique_ptr<X11Connection> m_x;
    unsigned long m_selection = 0;
    unsigned long m_manager = 0;
    unsigned long m_colors = 0;
    unsigned long m_host = 0;
    std::optional<QColor> m_foreground;
};
