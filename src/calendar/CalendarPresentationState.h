#pragma once
// What the meeting card draws.
enum class CalendarPresentationState { needsAccess, loading, denied, empty, candidates, selected };
