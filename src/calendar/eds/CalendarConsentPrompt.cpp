/*
 * Keeps the one process-wide prompt in a function-local static shared pointer: install replaces
 * it, and installed returns a copy that may be null.
 */
#include "calendar/eds/CalendarConsentPrompt.h"

namespace {
std::shared_ptr<CalendarConsentPrompt>& installedPrompt()
{
    static std::shared_ptr<CalendarConsentPrompt> prompt;
    return prompt;
}
} // namespace

void CalendarConsentPrompt::install(std::shared_ptr<CalendarConsentPrompt> prompt)
{
    installedPrompt() = std::move(prompt);
}

std::shared_ptr<CalendarConsentPrompt> CalendarConsentPrompt::installed()
{
    return installedPrompt();
}
