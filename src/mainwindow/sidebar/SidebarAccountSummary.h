#pragma once
// What the sidebar's account card shows: signed in exactly when the session
// has a token; the e-mail only while signed in (the address the session keeps
// after a sign-out is not shown).
#include <QString>

class CaptionState;

struct SidebarAccountSummary {
    bool signedIn = false;
    QString email;

    static SidebarAccountSummary of(const QString& sessionToken, const QString& accountEmail)
    {
        const bool signedIn = !sessionToken.isEmpty();
        return {signedIn, signedIn ? accountEmail : QString()};
    }
    static SidebarAccountSummary of(const CaptionState& state);

    bool operator==(const SidebarAccountSummary&) const = default;
};
