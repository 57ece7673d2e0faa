#pragma once
// A consent prompt whose answers the test scripts; counts the questions.
#include "calendar/eds/CalendarConsentPrompt.h"

class FakeCalendarConsentPrompt final : public CalendarConsentPrompt {
public:
    CalendarConsentAnswer answer = CalendarConsentAnswer::allow;
    int asked = 0;

    QCoro::Task<CalendarConsentAnswer> ask() override
    {
        ++asked;
        co_return answer;
    }
};
