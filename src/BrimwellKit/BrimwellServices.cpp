/*
 * Returns a copy with every unset service filled with its real one.
 */
#include "BrimwellKit/BrimwellServices.h"

#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/HapticPerformer.h"
#include "BrimwellKit/QtScreenInfoSource.h"

#include <qcoro/qcorotimer.h>

BrimwellServices BrimwellServices::completed() const
{
    BrimwellServices s = *this;
    if (!s.screens)
        s.screens = &QtScreenInfoSource::shared();
    if (!s.sleep)
        s.sleep = [](std::chrono::milliseconds d) -> QCoro::Task<> { co_await QCoro::sleepFor(d); };
    if (!s.windows) {
        // Captures the screen source, not this object, so each panel build reads the current
        // reference height.
        ScreenInfoSource* screens = s.screens;
        s.windows = [screens](Brimwell& presenter, const ScreenInfo& screen, const BrimwellStyle& resolved) {
            return BrimwellPanel::create(presenter, screen, resolved, screens->referenceHeight());
        };
    }
    if (!s.haptics)
        s.haptics = &HapticPerformer::none();
    return s;
}
