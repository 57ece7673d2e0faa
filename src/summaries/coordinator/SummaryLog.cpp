/*
 * Defines the logging category that the header declares.
 */
#include "summaries/coordinator/SummaryLog.h"

Q_LOGGING_CATEGORY(lcSummaries, "vantorel.summaries")
