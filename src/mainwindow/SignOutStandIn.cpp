/*
 * Resets the session's sign-in fields one setter at a time and pauses running captions under a
 * sign-in banner.
 */
#include "mainwindow/SignOutStandIn.h"

#include "foundation/L10n.h"
#include "session/CaptionState.h"

void signOutStandIn(CaptionState& state)
{
    state.setActivating(false);
    state.setPendingWebState(std::nullopt);
    state.setSessionToken(QString());
    state.setCodeSent(false);
    state.setActivationError(QString());
    // The pause and banner happen only while captions are running or starting; the status text is
    // set in every case.
    if (state.running() || state.starting()) {
        state.pause(CaptionState::PauseReason::session);
        state.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("已退出登录，字幕只显示原文；登录后继续翻译")),
                                           CaptionBanner::Severity::error, CaptionBanner::Action::login});
    }
    state.setStatus(L10n::tr(QStringLiteral("已退出登录")));
}
