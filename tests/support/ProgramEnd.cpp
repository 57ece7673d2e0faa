/*
 * Turns a ProgramEnd into the text gtest shows: one sentence on how the program ended, then the
 * tail of its standard error with each line prefixed by "    | ".
 */
#include "support/ProgramEnd.h"

#include <QList>

#include <cstring>

namespace {
// Enough for a sanitizer's report with its stack, or a crash's last messages.
constexpr qsizetype kQuotedLines = 60;
// The byte cut comes first, so splitting into lines never works on more than 16 KiB.
constexpr qsizetype kQuotedBytes = 16 * 1024;

std::string lastLines(const QByteArray& errors)
{
    QByteArray tail = errors.trimmed();
    if (tail.size() > kQuotedBytes)
        tail = tail.right(kQuotedBytes);
    QList<QByteArray> lines = tail.split('\n');
    if (lines.size() > kQuotedLines)
        lines = lines.mid(lines.size() - kQuotedLines);
    std::string quoted;
    for (const QByteArray& line : lines)
        quoted += "\n    | " + line.toStdString();
    return quoted;
}
} // namespace

std::string describe(const ProgramEnd& end)
{
    std::string text = end.program.toStdString();
    switch (end.way) {
    case ProgramEnd::Way::notStarted:
        text += " could not be started";
        break;
    case ProgramEnd::Way::running:
        text += " had not ended";
        break;
    case ProgramEnd::Way::exited:
        text += " exited with code " + std::to_string(end.code);
        break;
    case ProgramEnd::Way::killed:
        // strsignal gives the signal's description, e.g. 11 gives "Segmentation fault".
        text += " was killed by signal " + std::to_string(end.code) + " (" + ::strsignal(end.code) + ")";
        break;
    }
    if (end.errors.trimmed().isEmpty())
        return text + "; it wrote nothing to its standard error";
    return text + "; the last lines of its standard error:" + lastLines(end.errors) + "\n";
}

// gtest calls PrintTo to print a ProgramEnd in a failure message, so it reads as describe() does.
void PrintTo(const ProgramEnd& end, std::ostream* os)
{
    *os << describe(end);
}
