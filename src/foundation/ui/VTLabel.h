#pragma once
// A text label drawn in a colour token, following its appearance; when disabled
// it draws at 0.65 opacity.
#include <QLabel>

class VTDynamicColor;

class VTLabel : public QLabel {
    Q_OBJECT
public:
    explicit VTLabel(const QString& text = {}, QWidget* parent = nullptr);
    VTLabel(const QString& text, const VTDynamicColor& colour, QWidget* parent = nullptr);

    void setColour(const VTDynamicColor& colour);
    const VTDynamicColor& colour() const { return *m_colour; }

    // Width of the text laid out on as few lines as its line breaks allow.
    int naturalWidth() const;

protected:
    bool event(QEvent* event) override;

private:
    void refreshPalette();

    const VTDynamicColor* m_colour;
};
