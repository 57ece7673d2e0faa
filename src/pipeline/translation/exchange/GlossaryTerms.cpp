/*
 * Splits the glossary at line feeds, trims each line, skips blank ones and stops once `maxTerms`
 * terms are collected.
 */
#include "pipeline/translation/exchange/GlossaryTerms.h"

namespace GlossaryTerms {

QStringList terms(const QString& glossary)
{
    QStringList found;
    for (const QStringView line : QStringView(glossary).split(QLatin1Char('\n'))) {
        const QStringView term = line.trimmed();
        if (term.isEmpty())
            continue;
        found.append(term.toString());
        if (found.size() == maxTerms)
            break;
    }
    return found;
}

} // namespace GlossaryTerms
