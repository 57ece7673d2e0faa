/*
 * Turns rename text into a record name and a target path; it only computes strings and touches no
 * file.
 */
#include "mainwindow/records/RecordNameRule.h"

#include <QFileInfo>

namespace RecordNameRule {

QString clean(const QString& typed)
{
    QString name = typed;
    // Each listed character is replaced in place by one space, so "a/b" becomes "a b" before
    // trimming.
    for (QChar& c : name) {
        switch (c.unicode()) {
        case u'/':
        case u':':
        case u'\\':
        case u'\n':
        case u'\r':
        case u'\t':
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return name.trimmed();
}

std::optional<QString> destination(const TranscriptFile& record, const QString& typed)
{
    const QString name = clean(typed);
    // Typing " Notes\n" for a record titled "Notes" cleans to "Notes" and yields no destination.
    if (name.isEmpty() || name == record.title())
        return std::nullopt;
    return QFileInfo(record.path).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".md");
}

} // namespace RecordNameRule
