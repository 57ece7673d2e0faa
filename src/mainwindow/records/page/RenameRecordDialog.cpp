/*
 * Builds the rename dialog around a single line edit prefilled with the record's title. ask runs
 * it modally on the stack and turns the outcome into an optional, so the caller only gets text
 * back when the user accepted.
 */
#include "mainwindow/records/page/RenameRecordDialog.h"

#include "foundation/L10n.h"
#include "views/InputColours.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int narrowestField = 360;
constexpr int widestField = 560;
} // namespace

RenameRecordDialog::RenameRecordDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("vt-rename-record"));
    setWindowTitle(L10n::tr(QStringLiteral("重命名记录")));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(L10n::tr(QStringLiteral("重命名记录")), this);
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(message);
    m_field = new QLineEdit(title, this);
    m_field->setObjectName(QStringLiteral("vt-rename-record-field"));
    vtInputColours(m_field);
    // The room the text needs inside the field's frame and margins.
    const int titleWidth = m_field->fontMetrics().horizontalAdvance(title) + 16;
    // Worked widths: a title 400 px wide needs 416 and gets 416, while 200 px is raised to 360 and
    // 700 px is capped at 560.
    m_field->setFixedSize(std::clamp(titleWidth, narrowestField, widestField), 24);
    // With the whole title selected, the first keystroke replaces the old title outright.
    m_field->selectAll();
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(L10n::tr(QStringLiteral("好")), QDialogButtonBox::AcceptRole);
    buttons->addButton(L10n::tr(QStringLiteral("取消")), QDialogButtonBox::RejectRole);
    // As the default button, OK is what Return in the field triggers.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus is requested here so that typing starts in the field as soon as the dialog appears.
    m_field->setFocus();
}

QString RenameRecordDialog::text() const
{
    return m_field->text();
}

std::optional<QString> RenameRecordDialog::ask(QWidget* parent, const QString& title)
{
    RenameRecordDialog dialog(title, parent);
    // Any result other than Accepted, such as closing the window, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}
