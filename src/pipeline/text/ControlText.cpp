#include "pipeline/text/ControlText.h"

#include "pipeline/text/GraphemeText.h"

namespace {

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}

// `text` with each control character replaced by one space.
QString spacedUntrimmed(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        out += ControlText::isControl(c) ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
    return out;
}

} // namespace

namespace ControlText {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiControl(c);
}

QString spaced(const QString& text)
{
    return spacedUntrimmed(text).trimmed();
}

QString cleanLine(const QString& text, qsizetype maxCharacters)
{
    if (maxCharacters < 1)
        return {};
    QStringView read = QStringView(text).left(maxCharacters * 8 + 8);
    const bool cut = read.size() < text.size();
    if (cut && read.back().isHighSurrogate())
        read.chop(1); // never half a code point
    // Counted after the controls became spaces: a CR LF is one character
    // before and two after.
    QString line = spacedUntrimmed(read);
    if (cut) {
        // The last character read may go on past the read: only the whole
        // ones before it are kept. (A character ends where the next code point
        // cannot join it, so every earlier end is one in the whole text too.)
        const GraphemeText whole(line);
        line = whole.mid(0, whole.size() - 1);
    }
    const GraphemeText characters(line.trimmed());
    return characters.mid(0, std::min(maxCharacters, characters.size())).trimmed();
}

} // namespace ControlText
