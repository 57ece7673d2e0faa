#pragma once
// The three places that log: audio capture, transcription and the calendar provider.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAudioTap)
Q_DECLARE_LOGGING_CATEGORY(lcTranscribe)
Q_DECLARE_LOGGING_CATEGORY(lcCalendar)
