#pragma once
// One line of plain text that is shortened in the middle ("abc…xyz") when it
// does not fit, with the whole text as its tooltip and accessible name.
#include "foundation/ui/VTLabel.h"

class ElidedLabel : public VTLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const VTDynamicColor& colour, QWidget* parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_full;
};
