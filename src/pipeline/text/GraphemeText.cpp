#include "pipeline/text/GraphemeText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace {

// One character iterator per thread: creating one loads rule data, setting a
// new text on it is cheap.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

// Fallback when ICU cannot segment: one character per code point.
void codePointBounds(const QString& text, QList<qsizetype>& bounds)
{
    for (qsizetype i = 0; i < text.size();) {
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        bounds.append(i);
    }
}

QList<qsizetype> segment(const QString& text)
{
    QList<qsizetype> bounds;
    if (text.isEmpty())
        return bounds;
    bounds.reserve(text.size() + 1);
    bounds.append(0);
    icu::BreakIterator* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (it)
        it->setText(&ut, status);
    if (!it || U_FAILURE(status)) {
        utext_close(&ut);
        codePointBounds(text, bounds);
        return bounds;
    }
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        bounds.append(b);
    utext_close(&ut);
    if (bounds.last() != text.size()) // never expected; keep the invariant
        bounds.append(text.size());
    return bounds;
}

icu::UnicodeString alias(QStringView v)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(v.utf16()), int32_t(v.size()));
}

bool allAscii(QStringView v)
{
    return std::all_of(v.begin(), v.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

GraphemeText::GraphemeText(const QString& text)
    : m_text(text), m_bounds(segment(text)), m_count(m_bounds.isEmpty() ? 0 : m_bounds.size() - 1)
{
}

QString GraphemeText::string() const
{
    if (m_count == 0)
        return {};
    if (m_first == 0 && bound(m_count) == m_text.size())
        return m_text;
    return units().toString();
}

QStringView GraphemeText::at(qsizetype i) const
{
    return QStringView(m_text).sliced(bound(i), bound(i + 1) - bound(i));
}

QStringView GraphemeText::view(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, m_count);
    to = std::clamp<qsizetype>(to, from, m_count);
    if (from == to)
        return {};
    return QStringView(m_text).sliced(bound(from), bound(to) - bound(from));
}

GraphemeText GraphemeText::slice(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, m_count);
    to = std::clamp<qsizetype>(to, from, m_count);
    if (from == to)
        return {};
    GraphemeText out = *this;
    out.m_first = m_first + from;
    out.m_count = to - from;
    return out;
}

char32_t GraphemeText::firstScalar(qsizetype i) const
{
    const qsizetype b = bound(i);
    const QChar c = m_text.at(b);
    if (c.isHighSurrogate() && b + 1 < bound(i + 1) && m_text.at(b + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, m_text.at(b + 1));
    return c.unicode();
}

bool GraphemeText::isLetter(qsizetype i) const
{
    return U_GET_GC_MASK(UChar32(firstScalar(i))) & U_GC_L_MASK;
}

bool GraphemeText::isNumber(qsizetype i) const
{
    return U_GET_GC_MASK(UChar32(firstScalar(i))) & U_GC_N_MASK;
}

bool GraphemeText::isWhitespace(qsizetype i) const
{
    return u_hasBinaryProperty(UChar32(firstScalar(i)), UCHAR_WHITE_SPACE);
}

bool GraphemeText::isPunctuation(qsizetype i) const
{
    return U_GET_GC_MASK(UChar32(firstScalar(i))) & U_GC_P_MASK;
}

bool GraphemeText::isAscii(qsizetype i) const
{
    const QStringView c = at(i);
    return (c.size() == 1 && c.at(0).unicode() < 0x80) || c == u"\r\n";
}

bool GraphemeText::is(qsizetype i, char16_t c) const
{
    return unitLength(i) == 1 && m_text.at(bound(i)).unicode() == c;
}

bool GraphemeText::sameCharacter(qsizetype i, const GraphemeText& other, qsizetype j) const
{
    const QStringView a = at(i);
    const QStringView b = other.at(j);
    if (a == b)
        return true;
    if (allAscii(a) && allAscii(b))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return false;
    const icu::UnicodeString na = nfd->normalize(alias(a), status);
    const icu::UnicodeString nb = nfd->normalize(alias(b), status);
    return U_SUCCESS(status) && na == nb;
}

qsizetype GraphemeText::commonPrefix(const GraphemeText& other, qsizetype from) const
{
    const qsizetype n = std::min(size(), other.size());
    qsizetype i = std::clamp<qsizetype>(from, 0, n);
    if (i < n && unitOffset(i) == other.unitOffset(i)) {
        // Fast path over identical code units. Where the units first differ (at
        // unit u), every boundary before u is the same in both texts, so the
        // characters ending before u are equal; the one ending exactly at u may
        // still differ (a combining mark may follow in one text only).
        const QStringView a = units();
        const QStringView b = other.units();
        const qsizetype common = std::min(a.size(), b.size());
        const qsizetype start = unitOffset(i);
        qsizetype u = std::mismatch(a.begin() + start, a.begin() + common, b.begin() + start).first - a.begin();
        // Units may differ only in the low half of a surrogate pair; the code
        // point, and so the boundary before it, then differs from its high half on.
        if (u > start && a.at(u - 1).isHighSurrogate())
            --u;
        // First character of this text ending at or after u.
        const auto firstAt = std::lower_bound(m_bounds.begin() + m_first + i + 1, m_bounds.begin() + m_first + n + 1,
                                              m_bounds.at(m_first) + u);
        i = std::max(i, qsizetype(firstAt - (m_bounds.begin() + m_first)) - 1);
    }
    while (i < n && sameCharacter(i, other, i))
        ++i;
    return i;
}

bool GraphemeText::equivalent(const GraphemeText& other) const
{
    return size() == other.size() && commonPrefix(other) == size();
}
