/*
 * Feeds the session's token and e-mail to the two-string overload.
 */
#include "mainwindow/sidebar/SidebarAccountSummary.h"

#include "session/CaptionState.h"

SidebarAccountSummary SidebarAccountSummary::of(const CaptionState& state)
{
    return of(state.sessionToken(), state.accountEmail());
}
