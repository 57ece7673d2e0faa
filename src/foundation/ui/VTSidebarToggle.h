#pragma once
// The button that shows and hides the main window's sidebar: a "sidebar.left"
// symbol in a 28 by 28 plain button (radius 6). Its title, used as tooltip and
// accessible name, is showTitle while only the detail column is shown and
// hideTitle otherwise. Accessibility identifier "vt-sidebar-toggle".
#include "foundation/ui/VTButton.h"

enum class VTSidebarVisibility { Automatic, All, DoubleColumn, DetailOnly };

class VTSidebarToggle : public VTButton {
    Q_OBJECT
public:
    VTSidebarToggle(const QString& showTitle, const QString& hideTitle, QWidget* parent = nullptr);

    VTSidebarVisibility visibility() const { return m_visibility; }
    void setVisibility(VTSidebarVisibility visibility);
    QString title() const;

    // From detail-only to all columns; from any other visibility to detail-only.
    static VTSidebarVisibility toggled(VTSidebarVisibility visibility);

    QSize sizeHint() const override { return {minimumSide, minimumSide}; }

Q_SIGNALS:
    void visibilityChanged(VTSidebarVisibility visibility);

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;

private:
    void refreshTitle();

    QString m_showTitle;
    QString m_hideTitle;
    VTSidebarVisibility m_visibility = VTSidebarVisibility::Automatic;
};
