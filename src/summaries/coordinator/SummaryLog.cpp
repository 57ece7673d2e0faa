#include "summaries/coordinator/SummaryLog.h"

Q_LOGGING_CATEGORY(lcSummaries, "com.vantorel.mac.summaries")
