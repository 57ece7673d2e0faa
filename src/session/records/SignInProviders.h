#pragma once
// Which browser sign-in providers the service offers (asked once at launch).
#include <QMetaType>

struct SignInProviders {
    bool google = false;
    bool apple = false;
    bool operator==(const SignInProviders&) const = default;
};
Q_DECLARE_METATYPE(SignInProviders)
