#pragma once
// The pill's left half: a 7-point status dot (warning while it has been silent
// too long, tertiary text while not running or paused, else the brand colour)
// that glows in the brand colour (radius 8) each time `running` changes, and
// "没听到声音" beside it while silent too long. One accessibility element
// saying what the island hears. Reads the session object (which must outlive it).
#include <QVariantAnimation>
#include <QWidget>

class CaptionState;

class IslandCompactLeading final : public QWidget {
    Q_OBJECT
public:
    enum class Dot { warning, idle, live };
    static Dot dotFor(bool running, bool paused, bool silentTooLong);
    // Source text of the accessibility label.
    static QString accessibilityKey(bool running, bool audioStalled, bool silentTooLong);

    explicit IslandCompactLeading(CaptionState& state, QWidget* parent = nullptr);

    Dot dot() const;
    // 0 without a glow; 1 at the start of one, fading to 0.
    double glow() const { return m_glow; }
    bool showsWarningText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QString warningText() const;

    CaptionState& m_state;
    double m_glow = 0;
    QVariantAnimation m_glowAnimation;
};
