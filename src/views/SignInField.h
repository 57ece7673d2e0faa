#pragma once
// The text fields of the sign-in forms (the first-run page and the settings
// page's account rows): the placeholder, also the accessible name, in the
// design system's input colours with the rounded focus ring of radius 6.
#include <QString>

class QLineEdit;

namespace SignInField {
constexpr int focusRingRadius = 6;

QLineEdit* create(const QString& placeholder);
// The address field: as create(), with the e-mail input hints.
QLineEdit* createEmail(const QString& placeholder);
} // namespace SignInField
