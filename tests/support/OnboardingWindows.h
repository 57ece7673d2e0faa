#pragma once
// What the tests of the first-run window look for: the pager of a controller's
// window, and how many first-run windows exist.
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingView.h"

#include <QApplication>
#include <QWidget>

namespace onboarding_windows {

inline OnboardingView* view(const OnboardingController& controller)
{
    return controller.window() ? controller.window()->findChild<OnboardingView*>() : nullptr;
}

inline int count()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->objectName() == OnboardingController::windowName;
    return count;
}

} // namespace onboarding_windows
