/*
 * Counts the non-blank lines and the grapheme characters of a glossary text, and formats the two
 * figures against the fixed limits.
 */
#include "mainwindow/glossary/GlossaryCount.h"

#include "foundation/L10n.h"
#include "pipeline/text/GraphemeText.h"

namespace {
bool isBlankLine(QStringView line)
{
    for (const QChar c : line) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}
} // namespace

GlossaryCount GlossaryCount::of(const QString& glossary)
{
    GlossaryCount count;
    // SkipEmptyParts drops the empty pieces and isBlankLine drops those made only of spaces and
    // tabs, so "a\n \n\nb" counts 2 lines.
    for (const QStringView line : QStringView(glossary).split(u'\n', Qt::SkipEmptyParts)) {
        if (!isBlankLine(line))
            ++count.lines;
    }
    count.characters = int(GraphemeText(glossary).size());
    return count;
}

QString GlossaryCount::text() const
{
    return L10n::tr(QStringLiteral("%@ / 80 条 · %@ / 4000 字"), {lines, characters});
}
