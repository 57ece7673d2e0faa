#include "pipeline/text/ControlText.h"

#include "pipeline/text/GraphemeText.h"

namespace {

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}

} // namespace

namespace ControlText {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiControl(c);
}

QString spaced(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        out += isControl(c) ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
    return out.trimmed();
}

QString cleanLine(const QString& text, qsizetype maxCharacters)
{
    if (maxCharacters < 1)
        return {};
    // Counted after the controls became spaces: a CR LF is one character
    // before and two after.
    const GraphemeText characters(spaced(text.left(maxCharacters * 8 + 8)));
    return characters.mid(0, std::min(maxCharacters, characters.size())).trimmed();
}

} // namespace ControlText
