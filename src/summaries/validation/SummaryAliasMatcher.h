#pragma once
// How the user's name aliases are recognised in transcript text.
//
// Both sides are compared in one key form: Unicode normalisation form KC, then
// lower case without locale rules, then trimmed of white space and line breaks
// at both ends. An alias in a CJK script (containsCJK) is found anywhere in the
// text; any other alias only where the code points just before and after it
// are neither letters, numbers nor "_".
#include <QString>
#include <QStringList>
#include <QStringView>

namespace SummaryAliasMatcher {

// True when some code point lies in Hiragana/Katakana (U+3040–U+30FF), CJK
// Extension A (U+3400–U+4DBF), CJK Unified Ideographs (U+4E00–U+9FFF), CJK
// Compatibility Ideographs (U+F900–U+FAFF), Hangul Syllables (U+AC00–U+D7AF)
// or Halfwidth Katakana (U+FF66–U+FF9F).
bool containsCJK(QStringView text);

// The key form of a text (see above).
QString key(QStringView text);

// Whether `segmentText` names one of `aliases`.
bool givesEvidence(QStringView segmentText, const QStringList& aliases);

} // namespace SummaryAliasMatcher
