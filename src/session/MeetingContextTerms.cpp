#include "session/MeetingContextTerms.h"

#include "pipeline/text/GraphemeText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {
QString collapseSpaces(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString comparisonKey(const QString& candidate)
{
    return collapseSpaces(candidate.normalized(QString::NormalizationForm_KC).toLower());
}

// Each control character becomes a space (a newline in an attendee's name
// must not start a glossary line of its own), then the ends are trimmed.
QString cleanTerm(const QString& term)
{
    QString out;
    out.reserve(term.size());
    for (const char32_t c : term.toUcs4())
        out += MeetingContextTerms::isControl(c) ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
    return out.trimmed();
}
} // namespace

namespace MeetingContextTerms {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

QString replaceUnsafeForFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("/:\\\"*?<>|");
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isControl(c) || (c < 0x80 && forbidden.contains(QChar(char16_t(c)))))
            out += QLatin1Char(' ');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString recordTitle(const QString& title, int maxCharacters)
{
    if (maxCharacters < 1)
        return {};
    const GraphemeText collapsed(collapseSpaces(replaceUnsafeForFileName(title)));
    return collapsed.mid(0, std::min<qsizetype>(maxCharacters, collapsed.size())).trimmed();
}

QString mergedGlossary(const QString& permanent, const std::optional<MeetingContext>& context, int maxLines,
                       int maxCharacters)
{
    if (maxLines < 1 || maxCharacters < 1)
        return {};
    QStringList candidates;
    for (const QString& line : permanent.split(QLatin1Char('\n'))) {
        const QString trimmed = cleanTerm(line);
        if (!trimmed.isEmpty())
            candidates.append(trimmed);
    }
    if (context) {
        candidates.append(cleanTerm(context->title));
        for (const QString& name : context->attendeeNames)
            candidates.append(cleanTerm(name));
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
