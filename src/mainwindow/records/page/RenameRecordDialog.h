#pragma once
// The modal "重命名记录" dialog: a field holding the record's title, focused
// and selected, with "好" and "取消". The field is 360 px wide, wider (up to
// 560) when the title needs it. Main thread.
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

class RenameRecordDialog : public QDialog {
    Q_OBJECT
public:
    RenameRecordDialog(const QString& title, QWidget* parent = nullptr);

    QString text() const;

    // Shows the dialog and waits for it: the typed text, or none when the user cancelled.
    static std::optional<QString> ask(QWidget* parent, const QString& title);

private:
    QLineEdit* m_field = nullptr;
};
