#pragma once
// Draws an InfoLabel where it is shown: pictures padded by 4 and scaled to fit,
// theme icons tinted (a placeholder glyph when the theme lacks the name), rings
// padded by 2 with the overlay at their centre, and the owner's widget as it is.
// The colour defaults follow the kit's style around it (white on a notch).
#include "BrimwellKit/InfoLabel.h"

#include <QWidget>

class ProgressRing;

class InfoLabelView final : public QWidget {
    Q_OBJECT
public:
    InfoLabelView(InfoLabel label, QWidget* parent = nullptr);
    ~InfoLabelView() override;

    const InfoLabel& label() const { return m_label; }
    ProgressRing* ring() const { return m_ring; }
    QSize sizeHint() const override;
    // The colour a symbol or ring without its own colour takes here.
    QColor defaultColor() const;
    // Draws nothing while concealed (another copy of the label is moving).
    void setConcealed(bool concealed);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* borrowed() const;
    InfoLabel m_label;
    ProgressRing* m_ring = nullptr;
    bool m_concealed = false;
};
