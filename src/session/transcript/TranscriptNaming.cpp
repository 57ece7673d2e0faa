/*
 * Derives record file names: a fixed prefix, a time stamp, language and target codes and an
 * optional title, with copy or recovery marks, each name cut to a UTF-8 byte budget at grapheme
 * boundaries. fileName builds one candidate; firstFreeName counts copies up until the callback
 * reports a name free; markedName, recoveredName, numberedName and fittedName rework an existing
 * record name.
 */
#include "session/transcript/TranscriptNaming.h"

#include "pipeline/text/ControlText.h"
#include "pipeline/text/GraphemeText.h"
#include "session/MeetingContextTerms.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace {
constexpr qsizetype fallbackTitleCharacters = 28;
const QString separator = QStringLiteral(" \u00B7 ");

qsizetype utf8Bytes(const QString& text)
{
    return text.toUtf8().size();
}

// The longest start of `text` of whole characters (grapheme clusters) that
// takes at most `budget` UTF-8 bytes.
QString cutToBytes(const QString& text, qsizetype budget)
{
    qsizetype bytes = utf8Bytes(text);
    if (bytes <= budget)
        return text;
    const GraphemeText characters(text);
    qsizetype kept = characters.size();
    // Whole clusters are dropped from the end until the bytes fit; e.g. "日本語" (9 bytes) with
    // budget 7 drops one cluster and keeps "日本". A budget at or below zero yields an empty string.
    while (kept > 0 && bytes > budget) {
        --kept;
        bytes -= utf8Bytes(characters.at(kept).toString());
    }
    return characters.mid(0, kept);
}
} // namespace

namespace TranscriptNaming {

QString safeComponent(const QString& text, qsizetype maxCharacters)
{
    QString out = MeetingContextTerms::replaceUnsafeForFileName(ControlText::cleanLine(text, maxCharacters));
    qsizetype lead = 0;
    // After the clean and the replacement, leading dots and spaces and trailing spaces go, so "..
    // Notes " becomes "Notes".
    while (lead < out.size() && (out.at(lead) == u'.' || out.at(lead).isSpace()))
        ++lead;
    out.remove(0, lead);
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

QString targetCode(const QString& name)
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("Simplified Chinese"), QStringLiteral("zh")},
        {QStringLiteral("Traditional Chinese"), QStringLiteral("zh-Hant")},
        {QStringLiteral("Japanese"), QStringLiteral("ja")},
        {QStringLiteral("English"), QStringLiteral("en")},
        {QStringLiteral("Korean"), QStringLiteral("ko")},
        {QStringLiteral("Spanish"), QStringLiteral("es")},
        {QStringLiteral("French"), QStringLiteral("fr")},
        {QStringLiteral("German"), QStringLiteral("de")},
        {QStringLiteral("Portuguese"), QStringLiteral("pt")},
        {QStringLiteral("Hebrew"), QStringLiteral("he")},
    };
    if (const auto it = codes.constFind(name); it != codes.constEnd())
        return *it;
    // Unlisted names take their first two grapheme clusters lower-cased, e.g. "Italian" gives
    // "it"; a one-cluster name gives one.
    const GraphemeText text(name.left(64)); // two characters are all it needs
    return text.mid(0, std::min<qsizetype>(2, text.size())).toLower();
}

QString fileStamp(const QDateTime& at)
{
    // The C locale keeps digits and format the same whatever the UI locale is; the time is shown
    // in local time.
    return QLocale::c().toString(at.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString languagePart(const QString& localeID)
{
    const QStringList pieces = localeID.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // "en_US" gives "en"; a text with no piece, such as "" or "_", comes back unchanged.
    return pieces.isEmpty() ? localeID : pieces.first();
}

QString fallbackTitle(const QList<CaptionChunk>& chunks)
{
    // Uses the first non-marker chunk with source text; with none, the title is empty.
    for (const CaptionChunk& chunk : chunks) {
        if (chunk.isMarker || chunk.en.isEmpty())
            continue;
        const GraphemeText source(chunk.en);
        const qsizetype kept = std::min(fallbackTitleCharacters, source.size());
        QString title = MeetingContextTerms::replaceUnsafeForFileName(source.mid(0, kept));
        // Only spaces and tabs are trimmed here: the replacement made every
        // other white space a space already.
        while (!title.isEmpty() && (title.front() == u' ' || title.front() == u'\t'))
            title.remove(0, 1);
        while (!title.isEmpty() && (title.back() == u' ' || title.back() == u'\t'))
            title.chop(1);
        // The ellipsis is added only when the source had more than 28 clusters.
        if (source.size() > fallbackTitleCharacters)
            title += QStringLiteral("\u2026");
        return title;
    }
    return {};
}

QString fileName(const QString& stamp, const QString& languageText, const QString& targetText,
                 const QString& titleText, int copy, qsizetype nameLimit)
{
    const QString language = safeComponent(languageText, maxCodeCharacters);
    const QString target = safeComponent(targetText, maxCodeCharacters);
    const QString title = safeComponent(titleText, maxNameBytes);
    const QString head = QStringLiteral("Vantorel ") + stamp + separator + language + QStringLiteral("\u2192") + target;
    const QString tail = (copy > 1 ? QStringLiteral(" (%1)").arg(copy) : QString()) + QStringLiteral(".md");
    if (title.isEmpty())
        return head + tail;
    // The head and tail are never cut; only the title gets what budget is left, and a title cut to
    // nothing drops its separator too.
    const qsizetype budget = budgetFor(nameLimit) - utf8Bytes(head) - utf8Bytes(separator) - utf8Bytes(tail);
    const QString cut = cutToBytes(title, budget).trimmed();
    return cut.isEmpty() ? head + tail : head + separator + cut + tail;
}

QString firstFreeName(const QString& stamp, const QString& language, const QString& target, const QString& title,
                      const std::function<bool(const QString& name)>& taken, qsizetype nameLimit)
{
    // Copy 1 carries no number, copy 2 gets " (2)"; without a callback the first name is returned,
    // and the loop ends only when a name is reported free.
    for (int copy = 1;; ++copy) {
        const QString name = fileName(stamp, language, target, title, copy, nameLimit);
        if (!taken || !taken(name))
            return name;
    }
}

namespace {

// `recordName` with `mark` between its stem and ".md", the stem cut so the
// whole stays within the budget of `nameLimit`.
QString markedName(const QString& recordName, const QString& mark, qsizetype nameLimit)
{
    const QString extension = QStringLiteral(".md");
    const QString stem = recordName.endsWith(extension) ? recordName.chopped(extension.size()) : recordName;
    const QString tail = mark + extension;
    // The mark and extension are kept whole; only the stem is cut, at cluster boundaries, then
    // trimmed.
    return cutToBytes(stem, budgetFor(nameLimit) - utf8Bytes(tail)).trimmed() + tail;
}

} // namespace

bool isRecordName(const QString& name)
{
    // Matches the prefix, a stamp of the fileStamp shape, the middle-dot separator and ".md"; the
    // dot option lets the rest contain line breaks.
    static const QRegularExpression form(
        QStringLiteral("^Vantorel [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2} \\x{00B7} .*\\.md$"),
        QRegularExpression::DotMatchesEverythingOption);
    return form.match(name).hasMatch();
}

QString recoveredName(const QString& recordName, int copy, qsizetype nameLimit)
{
    // Copy 1 gives " (recovered)", copy 3 gives " (recovered 3)".
    return markedName(recordName,
                      copy > 1 ? QStringLiteral(" (recovered %1)").arg(copy) : QStringLiteral(" (recovered)"),
                      nameLimit);
}

QString numberedName(const QString& recordName, int copy, qsizetype nameLimit)
{
    return markedName(recordName, QStringLiteral(" (%1)").arg(copy), nameLimit);
}

QString fittedName(const QString& recordName, qsizetype nameLimit)
{
    // A name already within budget is kept as is; otherwise its stem is cut with an empty mark.
    return utf8Bytes(recordName) <= budgetFor(nameLimit) ? recordName : markedName(recordName, QString(), nameLimit);
}

} // namespace TranscriptNaming
