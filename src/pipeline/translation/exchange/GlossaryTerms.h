#pragma once
// The terms of the user's glossary, read the same way for the service and for
// the direct mode's prompt.
//
// The glossary is text with one term per line ("a → b" or "a -> b" maps a
// term to its translation). A line is cut at each line feed and trimmed of
// white space (a carriage return included); a line with nothing else is not a
// term and does not count. Only the first `maxTerms` terms are used.
#include <QString>
#include <QStringList>

namespace GlossaryTerms {

constexpr int maxTerms = 80;

QStringList terms(const QString& glossary);

} // namespace GlossaryTerms
