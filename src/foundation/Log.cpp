#include "foundation/Log.h"

Q_LOGGING_CATEGORY(lcAudioTap, "com.vantorel.mac.AudioTap")
Q_LOGGING_CATEGORY(lcTranscribe, "com.vantorel.mac.Transcribe")
Q_LOGGING_CATEGORY(lcCalendar, "com.vantorel.mac.calendar")
