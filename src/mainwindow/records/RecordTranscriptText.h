#pragma once
// A transcript's text for the records search: at most the first 4 MiB, cut
// before a character that the limit would split; the empty text when the file
// cannot be read or is not valid UTF-8. Any thread.
#include <QByteArray>
#include <QString>

namespace RecordTranscriptText {
inline constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

QString read(const QString& path, qint64 maxBytes = kMaxBytes);
// `bytes` shortened so that it does not end inside a UTF-8 sequence.
QByteArray cutAtCharacter(QByteArray bytes);
} // namespace RecordTranscriptText
