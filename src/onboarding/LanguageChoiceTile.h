#pragma once
// One language in a grid of choices: the title (15 px; semibold when selected)
// in textPrimary, full width and at least 56 px high, on a radius-8 tile filled
// with surfaceSelected and outlined 1 px in textPrimary when selected, else
// surfaceRaised without an outline. Accessibility reports the selected state.
// The selection lives with the page: the tile only reports the click.
#include "foundation/ui/VTButton.h"

class LanguageChoiceTile : public VTButton {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 56;

    LanguageChoiceTile(const QString& title, bool selected, QWidget* parent = nullptr);

    // The title's font: semibold while selected, regular otherwise.
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    qreal contentOpacity() const override;
};
