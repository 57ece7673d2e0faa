#pragma once
// A row of the caption-window settings whose control is a choice: the title in
// textPrimary on the left, the control on the right; for assistive
// technologies one group named by the title whose value is the label of the
// current choice, with the control inside it.
#include <QWidget>

class VTLabel;

class CaptionSettingRow : public QWidget {
    Q_OBJECT
public:
    // Takes `content`; `title` and `value` are already looked up.
    CaptionSettingRow(const QString& title, const QString& value, QWidget* content, QWidget* parent = nullptr);

    QString title() const;
    QString value() const { return m_value; }
    void setValue(const QString& value);
    QWidget* content() const { return m_content; }

private:
    VTLabel* m_title;
    QWidget* m_content;
    QString m_value;
};
