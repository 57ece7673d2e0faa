#pragma once
// One headed section of the settings form: the looked-up title over a rounded
// card (surfaceRaised, radius 8) whose rows are parted by hairlines. A section
// without rows shows its header alone.
#include <QWidget>

class QVBoxLayout;
class VTDynamicColor;
class VTLabel;

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    VTLabel* header() const { return m_header; }
    // Appends a row to the card (the card takes ownership).
    void addRow(QWidget* row);
    int rowCount() const { return m_rows; }

private:
    VTLabel* m_header;
    QWidget* m_card;
    QVBoxLayout* m_cardRows;
    int m_rows = 0;
};

// A row of a label on the left and `content` on the right, as a labelled
// form row; `content` is stretched over the room left.
QWidget* settingsLabelledRow(const QString& label, QWidget* content);

// A plain-text label of the form in `colour` at `pixelSize` (11: the caption
// size), wrapped to its width.
VTLabel* settingsText(const VTDynamicColor& colour, int pixelSize = 11, const QString& text = {});
