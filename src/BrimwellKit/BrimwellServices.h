#pragma once
// What a presenter needs from its surroundings, each replaceable in tests: the
// screens, the wait (a clock's sleep), the panel factory and the haptic device.
// Unset members take the real ones (Qt's screens, a Qt timer, BrimwellPanel,
// no haptics).
#include "BrimwellKit/BrimwellWindow.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class HapticPerformer;
class ScreenInfoSource;

using BrimwellSleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

struct BrimwellServices {
    ScreenInfoSource* screens = nullptr;
    BrimwellSleep sleep;
    BrimwellWindowFactory windows;
    HapticPerformer* haptics = nullptr;

    // The same with every unset member filled with the real one.
    BrimwellServices completed() const;
};
