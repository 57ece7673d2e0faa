#pragma once
// One sign-in method: a full-width bordered button at least 44 px high with the
// method's symbol and title (13 px, medium). Disabled, it dims and takes no clicks.
#include "foundation/ui/VTButton.h"

class SignInTile : public VTButton {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 44;

    SignInTile(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    qreal contentOpacity() const override;

private:
    QString m_symbol;
};
