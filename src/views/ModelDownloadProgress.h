#pragma once
// The small bar with a percentage that a speech-model download shows: a 6 px
// capsule in surfaceSelected (80 to 100 px wide, 88 preferred) with the done
// part in textPrimary, and the percent in the caption font with tabular digits.
// Accessibility sees one element: "下载中 N%" with the value "N%".
#include <QWidget>

class VTLabel;

class ModelDownloadProgress : public QWidget {
    Q_OBJECT
public:
    // 0 for a fraction that is not finite or below 0, else at most 1.
    static double clamped(double progress);
    // The clamped fraction in percent, cut (not rounded) to an integer.
    static int percent(double progress);

    explicit ModelDownloadProgress(double progress = 0, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);

    QString accessibleLabel() const;
    QString accessibleValue() const;
    // The width of the done part of the bar.
    qreal fillWidth() const;
    QRectF barRect() const;

private:
    class Bar;

    double m_progress = 0;
    Bar* m_bar;
    VTLabel* m_percent;
};
