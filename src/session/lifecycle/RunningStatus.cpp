/*
 * Keeps a warning on the status line long enough to be read. warn() records the warning's text and
 * clock uptime in the session runtime. show() asks mayReplace() before writing the running status,
 * and clears the record once it does.
 */
#include "session/lifecycle/RunningStatus.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "session/CaptionState.h"

bool RunningStatus::mayReplace(const QString& shown, const Warning& warning, double now)
{
    // Another status has replaced the warning since: nothing to keep.
    if (warning.text.isEmpty() || shown != warning.text)
        return true;
    // For example, a warning shown at 10.0 s is kept at 14.9 s and may be replaced from 15.0 s on.
    return now - warning.shownAt >= warningSeconds;
}

void RunningStatus::warn(CaptionState& state, const QString& text)
{
    state.runtime().statusWarning = {text, state.clock().uptime()};
    state.setStatus(text);
}

void RunningStatus::show(CaptionState& state)
{
    Warning& warning = state.runtime().statusWarning;
    if (!mayReplace(state.status(), warning, state.clock().uptime()))
        return;
    warning = {};
    state.setStatus(L10n::tr(QStringLiteral("字幕运行中")));
}
