// The session object's pause, resume, meeting-language switch, toggle, banner
// actions and caption placement: each goes to its collaborator in SessionCore.
#include "session/CaptionState.h"
#include "session/lifecycle/MicUsers.h"
#include "session/lifecycle/SessionCore.h"

void CaptionState::pause()
{
    core().pauseResume().pause();
}

void CaptionState::resume()
{
    core().pauseResume().resume();
}

void CaptionState::selectMeetingLanguage(const QString& localeID)
{
    core().languageSwitch().selectMeetingLanguage(localeID);
}

void CaptionState::toggle()
{
    core().controls().toggle();
}

void CaptionState::performBanner(CaptionBanner::Action action)
{
    core().controls().performBanner(action);
}

void CaptionState::applyPlacement(bool force, bool always)
{
    core().placement().applyPlacement(force, always);
}

void CaptionState::restoreUserPrefs()
{
    core().placement().restoreUserPrefs();
}

QList<qint64> CaptionState::micUsers()
{
    return MicUsers::list();
}
