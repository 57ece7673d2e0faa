#pragma once
// A ring showing a fraction: a faint track and an arc from 12 o'clock
// clockwise, with round caps, in a gradient of its colour. Shown afresh it is
// invisible for 0.1 s, then the arc fades in and sweeps to its value over
// 0.8 s; later changes of the value are drawn at once. Time comes from an
// injectable clock (seconds), so tests draw any moment of the sweep.
#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProgressValue;

class ProgressRing final : public QWidget {
    Q_OBJECT
public:
    ProgressRing(std::shared_ptr<ProgressValue> value, std::optional<QColor> color, QWidget* parent = nullptr);

    // The clock of every ring (seconds, never backwards); null restores the real one.
    static void setClock(std::function<double()> clock);

    // Line width: 4 in the expanded slot, 3 in a compact slot.
    double thickness() const;
    QColor arcColor() const;
    // How far the first sweep has come (0 to 1) at the clock's present moment.
    double sweep() const;

    static constexpr double kDelay = 0.1;
    static constexpr double kSweep = 0.8;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    std::shared_ptr<ProgressValue> m_value;
    std::optional<QColor> m_color;
    std::optional<double> m_shownAt; // the sweep's start; none until shown
    QTimer m_frames;
};
