/*
 * Creates the sign-in line edits with one shared setup: the placeholder doubles as the accessible
 * name, the minimum height is 28 px, and the fields get the input colours and a focus ring. The
 * e-mail variant only adds input-method hints on top.
 */
#include "views/SignInField.h"

#include "foundation/ui/VTFocusRing.h"
#include "views/InputColours.h"

#include <QLineEdit>

namespace SignInField {

QLineEdit* create(const QString& placeholder)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setMinimumHeight(28);
    vtInputColours(field);
    VTFocusRing::attach(field, focusRingRadius);
    return field;
}

QLineEdit* createEmail(const QString& placeholder)
{
    QLineEdit* field = create(placeholder);
    // These hints ask an on-screen keyboard for address characters and no automatic capitals.
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    return field;
}

} // namespace SignInField
