#include "pipeline/text/ControlText.h"

#include "pipeline/text/GraphemeText.h"

namespace ControlText {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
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
    const GraphemeText characters(text.left(maxCharacters * 8 + 8));
    return spaced(characters.mid(0, std::min(maxCharacters, characters.size())));
}

} // namespace ControlText
