#pragma once
// Log of the summary coordinator: failures that reach no user otherwise (saves
// of parked meetings). Record ids and error texts only, never content.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSummaries)
