#include "pipeline/text/GraphemeText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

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
void appendCodePointBounds(QStringView text, qsizetype offset, std::vector<qsizetype>& bounds)
{
    for (qsizetype i = 0; i < text.size();) {
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        bounds.push_back(offset + i);
    }
}

// Segments `text` as a string of its own and appends every boundary after its
// start, shifted by `offset`, to `bounds`.
void appendBounds(QStringView text, qsizetype offset, std::vector<qsizetype>& bounds)
{
    if (text.isEmpty())
        return;
    icu::BreakIterator* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (it)
        it->setText(&ut, status);
    if (!it || U_FAILURE(status)) {
        utext_close(&ut);
        appendCodePointBounds(text, offset, bounds);
        return;
    }
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        bounds.push_back(offset + b);
    utext_close(&ut);
    if (bounds.back() != offset + text.size()) // never expected; keep the invariant
        bounds.push_back(offset + text.size());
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

// Successive revisions of one text alternate between two storages: a revision
// is written into the storage of the one before its source once no value holds
// that any more. Only the units and boundaries past the point where the two
// storages agree are copied.
struct GraphemeText::Lineage {
    std::mutex mutex; // held while a storage is claimed and written
    std::shared_ptr<Storage> storages[2];
    // Both storages hold the same units before `sameUnits` and the same first `sameBounds` boundaries.
    qsizetype sameUnits = 0;
    size_t sameBounds = 0;
};

GraphemeText::GraphemeText(const QString& text)
{
    if (text.isEmpty())
        return;
    auto storage = std::make_shared<Storage>();
    storage->text = text;
    storage->bounds.reserve(size_t(text.size()) + 1);
    storage->bounds.push_back(0);
    appendBounds(text, 0, storage->bounds);
    m_count = qsizetype(storage->bounds.size()) - 1;
    m_storage = std::move(storage);
}

QString GraphemeText::string() const
{
    if (m_count == 0)
        return {};
    if (m_first == 0 && bound(m_count) == text().size())
        return text();
    return units().toString();
}

QStringView GraphemeText::at(qsizetype i) const
{
    return QStringView(text()).sliced(bound(i), bound(i + 1) - bound(i));
}

QStringView GraphemeText::view(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, m_count);
    to = std::clamp<qsizetype>(to, from, m_count);
    if (from == to)
        return {};
    return QStringView(text()).sliced(bound(from), bound(to) - bound(from));
}

GraphemeText GraphemeText::withTail(qsizetype keepUnits, QStringView tail) const
{
    const QStringView old = units();
    keepUnits = std::clamp<qsizetype>(keepUnits, 0, old.size());
    const QStringView oldTail = old.sliced(keepUnits);
    // Units before `same` (relative to this text) are unchanged.
    const qsizetype same = keepUnits + (std::mismatch(oldTail.begin(), oldTail.end(), tail.begin(), tail.end()).first
                                        - oldTail.begin());
    const qsizetype length = keepUnits + tail.size();
    if (same == old.size() && same == length)
        return *this;
    if (length == 0)
        return {};
    if (m_count == 0)
        return GraphemeText(tail.toString());

    // Boundaries from the start of the window up to a character before the first
    // changed unit stay: each depends only on the code points up to the one
    // after it. The character ending there is segmented again, since the new
    // units may join it (a combining mark, a joiner, the second regional
    // indicator of a flag, a following jamo).
    const std::vector<qsizetype>& bounds = m_storage->bounds;
    const qsizetype differ = bound(0) + same; // first changed unit in the storage's text
    // A new low surrogate changes the code point of the high one before it.
    const qsizetype changed = same > 0 && old.at(same - 1).isHighSurrogate() ? differ - 1 : differ;
    const auto window = bounds.begin() + m_first;
    const size_t atOrBefore = size_t(std::upper_bound(window, window + m_count + 1, changed) - bounds.begin()) - 1;
    const size_t restart = atOrBefore > size_t(m_first) ? atOrBefore - 1 : atOrBefore;

    // Where to write: the lineage's other storage when no value holds it any
    // more, else a new storage in a new lineage with this value's storage.
    std::shared_ptr<Lineage> lineage = m_lineage;
    std::unique_lock<std::mutex> lock;
    std::shared_ptr<Storage> target;
    if (lineage) {
        lock = std::unique_lock(lineage->mutex, std::try_to_lock);
        const int mine = !lock.owns_lock()                   ? -1
                         : lineage->storages[0] == m_storage ? 0
                         : lineage->storages[1] == m_storage ? 1
                                                             : -1;
        if (mine >= 0) {
            std::shared_ptr<Storage>& spare = lineage->storages[1 - mine];
            if (!spare) {
                spare = std::make_shared<Storage>();
                lineage->sameUnits = 0;
                lineage->sameBounds = 0;
            }
            if (spare.use_count() == 1) {
                // Orders every read by the values that last held it before the writes below.
                std::atomic_thread_fence(std::memory_order_acquire);
                target = spare;
            }
        }
    }
    if (!target) {
        if (lock.owns_lock())
            lock.unlock();
        lineage = std::make_shared<Lineage>();
        lineage->storages[0] = std::const_pointer_cast<Storage>(m_storage);
        lineage->storages[1] = target = std::make_shared<Storage>();
    }

    // The target agrees with this value's storage up to the lineage's marks;
    // bring it up to the changed unit and the restart boundary, then add the new units.
    const QStringView source(text());
    const qsizetype keptUnits = std::min(lineage->sameUnits, differ);
    target->text.resize(keptUnits);
    target->text.append(source.sliced(keptUnits, differ - keptUnits));
    target->text.append(tail.sliced(same - keepUnits));
    const size_t keptBounds = std::min(lineage->sameBounds, restart + 1);
    target->bounds.resize(keptBounds);
    target->bounds.insert(target->bounds.end(), bounds.begin() + qsizetype(keptBounds),
                          bounds.begin() + qsizetype(restart) + 1);
    const qsizetype restartUnit = bounds[restart];
    appendBounds(QStringView(target->text).sliced(restartUnit), restartUnit, target->bounds);
    lineage->sameUnits = differ;
    lineage->sameBounds = restart + 1;

    GraphemeText out;
    out.m_first = m_first;
    out.m_count = qsizetype(target->bounds.size()) - 1 - m_first;
    out.m_storage = std::move(target);
    out.m_lineage = std::move(lineage);
    return out;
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
    const QChar c = text().at(b);
    if (c.isHighSurrogate() && b + 1 < bound(i + 1) && text().at(b + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text().at(b + 1));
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
    return unitLength(i) == 1 && text().at(bound(i)).unicode() == c;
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
        const auto window = m_storage->bounds.begin() + m_first;
        const auto firstAt = std::lower_bound(window + i + 1, window + n + 1, bound(0) + u);
        i = std::max(i, qsizetype(firstAt - window) - 1);
    }
    while (i < n && sameCharacter(i, other, i))
        ++i;
    return i;
}

bool GraphemeText::equivalent(const GraphemeText& other) const
{
    return size() == other.size() && commonPrefix(other) == size();
}
