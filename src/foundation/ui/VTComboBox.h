#pragma once
// A drop-down whose current text, when wider than the field, is shortened
// with "…" instead of being cut off; the whole text is then its tooltip
// (in place of any other).
// Its rows in the open list are shown whole.
#include <QComboBox>

class VTComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit VTComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshToolTip();

    bool m_toolTipIsText = false; // the tooltip is the shortened text's whole
};
