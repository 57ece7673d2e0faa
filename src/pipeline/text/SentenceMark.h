#pragma once
// The full stop the recogniser's sentence ends are written with.
//
// A recogniser that writes no punctuation still knows where the speaker paused:
// a final that ended at such a pause gets the full stop of the meeting
// language's script, so the chunk rules find a sentence end in it at once
// instead of waiting for the text to settle. Pure: no recogniser, no session.
#include <QString>
#include <QStringView>

namespace SentenceMark {

// The full stop for a meeting locale ("en_US", "zh-Hans-CN", "ja"): "。" for
// Chinese and Japanese, "." for every other language.
QString forLocale(QStringView localeID);

// Whether `text`, trailing spaces and closing quotes or brackets aside, already
// ends with a sentence mark of any script (". ! ? … 。 ！ ？ ．").
bool endsSentence(QStringView text);

// `text` ending with `mark`: unchanged when it is empty (after trailing
// whitespace) or already ends a sentence; otherwise its trailing whitespace
// is dropped and the mark appended.
QString appended(const QString& text, const QString& mark);

} // namespace SentenceMark
