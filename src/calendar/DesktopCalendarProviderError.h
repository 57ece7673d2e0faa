#pragma once
// What the desktop calendar provider throws when it may not read the calendars.
enum class DesktopCalendarProviderError { unauthorized };
