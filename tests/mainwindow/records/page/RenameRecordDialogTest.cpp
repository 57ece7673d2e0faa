/*
 * Checks that RenameRecordDialog::ask returns the edited name when its modal dialog is accepted
 * and std::nullopt when it is rejected, even after typing. Each answer is queued through a
 * zero-delay timer before ask is called, so it only runs once ask's modal loop is spinning.
 */
#include "mainwindow/records/page/RenameRecordDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the dialog once it is shown.
void whenShown(std::function<void(QDialog*)> answer)
{
    // The timer cannot fire before ask starts its modal event loop, which is why the dialog is
    // already the active modal widget here.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

TEST(RenameRecordDialogTest, GivesTheTypedTextOrNothingWhenCancelled)
{
    whenShown([](QDialog* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("vt-rename-record-field"));
        EXPECT_EQ(field->text(), QStringLiteral("周会 09.00.00"));
        EXPECT_EQ(field->width(), 360);
        // The field opens with its whole text selected, so the first keystroke replaces the old
        // name.
        EXPECT_EQ(field->selectedText(), field->text());
        field->setText(QStringLiteral("Q1/Q2: review"));
        dialog->accept();
    });
    EXPECT_EQ(RenameRecordDialog::ask(nullptr, QStringLiteral("周会 09.00.00")), QStringLiteral("Q1/Q2: review"));

    whenShown([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("typed, then cancelled"));
        dialog->reject();
    });
    EXPECT_EQ(RenameRecordDialog::ask(nullptr, QStringLiteral("周会")), std::nullopt);
}

} // namespace
