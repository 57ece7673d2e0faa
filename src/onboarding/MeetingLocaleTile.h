#pragma once
// One meeting language on the first-run page: a filled check circle when
// chosen (an empty circle otherwise), the locale's name, and at the end a
// check mark named "模型已安装" when its speech model is installed, else
// "需下载". At least 34 px high on a radius-8 tile, filled surfaceSelected and
// outlined in textPrimary when chosen, else surfaceRaised. Its name (and
// tooltip) is the locale's name; objectName "vt-meeting-language-<id>".
#include "foundation/ui/VTButton.h"

class MeetingLocaleTile : public VTButton {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 34;

    MeetingLocaleTile(const QString& localeID, const QString& name, QWidget* parent = nullptr);

    QString localeID() const { return m_localeID; }
    bool isInstalled() const { return m_installed; }
    void setInstalled(bool installed);
    // "模型已安装" or "需下载", as the tile reads out its model.
    QString modelText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    qreal contentOpacity() const override;

private:
    QString m_localeID;
    bool m_installed = false;
};
