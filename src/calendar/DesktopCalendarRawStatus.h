#pragma once
// The status an event carries in the desktop's calendar, before it becomes a
// candidate: only `cancelled` matters to the candidate policy.
enum class DesktopCalendarRawStatus { confirmed, tentative, cancelled, none };
