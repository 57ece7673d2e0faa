/*
 * Defines the three logging categories that Log.h declares.
 */
#include "foundation/Log.h"

Q_LOGGING_CATEGORY(lcAudioTap, "vantorel.audio")
Q_LOGGING_CATEGORY(lcTranscribe, "vantorel.transcribe")
Q_LOGGING_CATEGORY(lcCalendar, "vantorel.calendar")
