/*
 * Shows a modal rename dialog with a line edit filled with the record's current title. The edit is
 * sized to the title's width and its text is selected, so typing replaces it. Returns the edited
 * text when the dialog is accepted, or nullopt when it is cancelled.
 */
#include "mainwindow/records/RenameRecordDialog.h"

#include "foundation/L10n.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace RenameRecordDialog {

std::optional<QString> ask(QWidget* parent, const QString& title)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("vt-rename-record"));
    dialog.setWindowTitle(L10n::tr(QStringLiteral("重命名记录")));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(L10n::tr(QStringLiteral("重命名记录")), &dialog);
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(message);
    auto* field = new QLineEdit(title, &dialog);
    field->setObjectName(QStringLiteral("vt-rename-record-field"));
    // At least 360 px, wider (up to 560) so that a long title shows whole.
    const int titleWidth = field->fontMetrics().horizontalAdvance(title) + 16;
    field->setFixedSize(std::clamp(titleWidth, 360, 560), 24);
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(L10n::tr(QStringLiteral("好")), QDialogButtonBox::AcceptRole);
    buttons->addButton(L10n::tr(QStringLiteral("取消")), QDialogButtonBox::RejectRole);
    // As the default button, OK is pressed by Enter in the field.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    // exec() runs a nested event loop until the dialog closes. The field is still alive
    // afterwards, because it belongs to the stack-allocated dialog.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

} // namespace RenameRecordDialog
