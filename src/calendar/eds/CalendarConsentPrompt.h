#pragma once
// Asks the user whether Vantorel may read the calendars. The application
// installs its dialog at start-up; until then (and in tools without a window)
// every question ends without an answer.
#include <memory>
#include <qcoro/qcorotask.h>

enum class CalendarConsentAnswer { allow, refuse, closed };

class CalendarConsentPrompt {
public:
    virtual ~CalendarConsentPrompt() = default;
    // Shows the question and completes with the user's answer; `closed` when
    // the prompt was dismissed without one. Main thread.
    virtual QCoro::Task<CalendarConsentAnswer> ask() = 0;

    // The prompt providers use when none was given to them.
    static void install(std::shared_ptr<CalendarConsentPrompt> prompt);
    static std::shared_ptr<CalendarConsentPrompt> installed();
};
