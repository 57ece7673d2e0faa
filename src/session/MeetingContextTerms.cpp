/*
 * Builds the glossary sent with translations by feeding the user's lines, then the meeting title
 * and attendee names, through one acceptance closure that drops duplicates by a normalized key and
 * charges each term against the line and character caps. It also turns a meeting title into
 * file-name-safe text by replacing unsafe characters with spaces before collapsing and cutting.
 * The anonymous-namespace helpers supply the collapsing, the comparison key and the
 * control-character cleanup.
 */
#include "session/MeetingContextTerms.h"

#include "pipeline/text/ControlText.h"
#include "pipeline/text/GraphemeText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {
QString collapseSpaces(const QString& text)
{
    // Splitting on whitespace runs with empty parts skipped also drops leading and trailing space:
    // "  a \t b " gives "a b".
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString comparisonKey(const QString& candidate)
{
    // NFKC folds compatibility forms (full-width letters match ASCII) before lower-casing; the key
    // is only compared, and the cleaned candidate keeps its own spelling.
    return collapseSpaces(candidate.normalized(QString::NormalizationForm_KC).toLower());
}

// Each control character becomes a space (a newline in an attendee's name
// must not start a glossary line of its own), then the ends are trimmed.
QString cleanTerm(const QString& term)
{
    return ControlText::spaced(term);
}
} // namespace

namespace MeetingContextTerms {

bool isControl(char32_t c)
{
    return ControlText::isControl(c);
}

QString replaceUnsafeForFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("/:\\\"*?<>|");
    QString out;
    out.reserve(text.size());
    // Walking code points means a surrogate pair is tested and copied as one character; the
    // forbidden list is ASCII only, so the QChar cast is applied only below 0x80.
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
    // Unsafe characters become spaces first so they collapse with their neighbours: "a / b"
    // becomes "a   b", then "a b".
    const GraphemeText collapsed(collapseSpaces(replaceUnsafeForFileName(title)));
    // Trimming after the cut removes a space left at the cut point, so the result can be shorter
    // than maxCharacters.
    return collapsed.mid(0, std::min<qsizetype>(maxCharacters, collapsed.size())).trimmed();
}

QString mergedGlossary(const QString& permanent, const std::optional<MeetingContext>& context, int maxLines,
                       int maxCharacters)
{
    if (maxLines < 1 || maxCharacters < 1)
        return {};
    const qsizetype limit = scanUnits(maxCharacters);
    QStringList accepted;
    QSet<QString> keys;
    qsizetype length = 0;
    // Returns false once nothing more can be accepted.
    const auto offer = [&](QStringView raw) {
        if (accepted.size() >= maxLines)
            return false;
        // Compared in UTF-16 units before any cleaning, so an oversized term costs no
        // normalization.
        if (raw.size() > limit)
            return true; // cannot fit: skipped unread
        const QString candidate = cleanTerm(raw.toString());
        const QString key = comparisonKey(candidate);
        // An empty key covers lines made only of white space or control characters.
        if (key.isEmpty() || keys.contains(key))
            return true;
        // Every term after the first also pays one unit for its newline separator: with "abc"
        // accepted (length 3), "de" costs 3 and brings the length to 6.
        const qsizetype cost = GraphemeText(candidate).size() + (accepted.isEmpty() ? 0 : 1);
        // A term that does not fit is skipped without closing the walk, so a shorter later term
        // can still get in.
        if (length + cost > maxCharacters)
            return true;
        keys.insert(key);
        accepted.append(candidate);
        length += cost;
        return accepted.size() < maxLines;
    };

    const QStringView text = QStringView(permanent).left(limit);
    const bool cut = permanent.size() > limit;
    bool open = true;
    // Using <= lets a text ending in a newline offer one final empty piece, which the empty-key
    // check drops.
    for (qsizetype from = 0; open && from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0) {
            // Without a newline inside the read prefix, the last piece of a cut text may be
            // incomplete, so it is not offered.
            if (cut)
                break; // the rest of this line lies beyond what is read
            end = text.size();
        }
        open = offer(text.mid(from, end - from));
        from = end + 1;
    }
    if (open && context) {
        open = offer(context->title);
        for (qsizetype i = 0; open && i < context->attendeeNames.size(); ++i)
            open = offer(context->attendeeNames.at(i));
    }
    return accepted.join(QLatin1Char('\n'));
}

} // namespace MeetingContextTerms
