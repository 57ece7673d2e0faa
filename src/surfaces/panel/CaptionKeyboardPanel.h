#pragma once
// The desktop caption panel's window: a tool window above others on every
// desktop that takes the keyboard only when clicked (WindowClickFocus): being
// shown or placed never makes it the active window.
// Titled: decorated, titled and closable, on notchBackground at the caption
// opacity (translucent only with a compositor; opaque otherwise). Compact:
// borderless and clear, dragged by its background, optionally click-through.
// Island: the panel-drawn island's window, borderless and clear, never
// click-through and never dragged. Closing only asks the controller to hide it.
#include <QWidget>

class CaptionKeyboardPanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { titled, compact, island };
    static constexpr QSize titledSize{780, 320};
    static constexpr QSize compactSize{780, 36};
    static constexpr QSize compactMinimum{360, 90};
    static constexpr QSize islandSize{128, 36};

    explicit CaptionKeyboardPanel(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    bool borderless() const { return m_kind != Kind::titled; }

    void setBackgroundOpacity(double opacity);
    // Clicks pass through to the window beneath (compact only; the window is kept).
    void setClickThrough(bool on);
    bool clickThrough() const;

Q_SIGNALS:
    void frameChanged();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Kind m_kind;
    double m_opacity = 0.92;
    bool m_clickThrough = false;
};
