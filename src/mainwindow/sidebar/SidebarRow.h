#pragma once
// One page in the sidebar: the page's symbol and title, leading-aligned, in
// textPrimary, padded 10 by 5, on a radius-6 shape filled with surfaceSelected
// while its page is the selected one. A click does not take the keyboard focus;
// accessibility reads the title, and the selected state on the selected row.
#include "foundation/MainSection.h"
#include "foundation/ui/VTButton.h"

class SidebarRow : public VTButton {
    Q_OBJECT
public:
    static constexpr int symbolSide = 15;

    explicit SidebarRow(MainSection section, QWidget* parent = nullptr);

    MainSection section() const { return m_section; }
    // Looks the title up again (after a change of UI language).
    void retranslate();

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    QSize labelSizeHint() const override;

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    MainSection m_section;
};
