#include "session/MeetingContextTerms.h"

#include "pipeline/text/GraphemeText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {
QString comparisonKey(const QString& candidate)
{
    const QString folded = candidate.normalized(QString::NormalizationForm_KC).toLower();
    return folded.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}
} // namespace

namespace MeetingContextTerms {

QString mergedGlossary(const QString& permanent, const std::optional<MeetingContext>& context, int maxLines,
                       int maxCharacters)
{
    if (maxLines < 1 || maxCharacters < 1)
        return {};
    QStringList candidates;
    for (const QString& line : permanent.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            candidates.append(trimmed);
    }
    if (context) {
        candidates.append(context->title.trimmed());
        for (const QString& name : context->attendeeNames)
            candidates.append(name.trimmed());
    }
    QStringList accepted;
    QSet<QString> keys;
    qsizetype length = 0;
    for (const QString& candidate : std::as_const(candidates)) {
        const QString key = comparisonKey(candidate);
        if (key.isEmpty() || keys.contains(key) || accepted.size() >= maxLines)
            continue;
        const qsizetype cost = GraphemeText(candidate).size() + (accepted.isEmpty() ? 0 : 1);
        if (length + cost > maxCharacters)
            continue;
        keys.insert(key);
        accepted.append(candidate);
        length += cost;
    }
    return accepted.join(QLatin1Char('\n'));
}

} // namespace MeetingContextTerms
