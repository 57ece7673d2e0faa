/*
 * Writes the summary types as compact JSON by hand and reads them back through Qt's JSON parser.
 * Writing works bottom-up: the encode overloads turn fields into byte strings through str, integer
 * and boolean, and Object gathers them and emits them in declared or sorted key order. A lone
 * surrogate, or a document without a valid updatedAt, throws IllFormedText, which write turns into
 * none. Reading wraps the text in an array for parse; the decode specialisations then pull members
 * through required, text, whole and flag, and any ReadFailure they throw makes read return none.
 * The explicit instantiations at the end fix which types write and read accept.
 */
#include "summaries/model/SummaryJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace SummaryJSON {

namespace {

// ---------------------------------------------------------------- writing

struct IllFormedText {};

// Emits the two-, three- or four-byte UTF-8 form of a code point. Callers pass only values from
// U+0080 up, since ASCII goes through appendAscii. Example: U+00E9 gives 0xC3 (0xC0|0x03) and 0xA9
// (0x80|0x29).
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendAscii(QByteArray& out, char16_t c)
{
    static const char hex[] = "0123456789abcdef";
    switch (c) {
    case u'"':
        out += "\\\"";
        return;
    case u'\\':
        out += "\\\\";
        return;
    case u'/':
        out += "\\/";
        return;
    case u'\b':
        out += "\\b";
        return;
    case u'\t':
        out += "\\t";
        return;
    case u'\n':
        out += "\\n";
        return;
    case u'\f':
        out += "\\f";
        return;
    case u'\r':
        out += "\\r";
        return;
    default:
        break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    } else {
        out += char(c);
    }
}

// The quoted, escaped form of `text`; throws IllFormedText for a lone surrogate.
QByteArray str(QStringView text)
{
    QByteArray out;
    // The reserve covers the two quotes plus one byte per UTF-16 unit; escapes and multi-byte
    // characters only make the array grow past it.
    out.reserve(text.size() + 2);
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            appendAscii(out, c);
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                throw IllFormedText{};
            appendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            // A low surrogate reaching this branch had no high surrogate before it, so it cannot
            // be paired.
            throw IllFormedText{};
        } else {
            appendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}

QByteArray integer(qint64 value)
{
    // Plain decimal digits with a leading minus for negatives and no exponent, so large values are
    // written out in full.
    return QByteArray::number(value);
}

QByteArray boolean(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

// Joins the encoded elements with commas inside brackets; an empty list gives []. std::exchange
// returns the old flag, so only the first element is written without a leading comma.
template<class List, class Encode>
QByteArray array(const List& list, Encode encode)
{
    QByteArray out = "[";
    bool first = true;
    for (const auto& element : list) {
        if (!std::exchange(first, false))
            out += ',';
        out += encode(element);
    }
    out += ']';
    return out;
}

// Collects the members of one object, then writes them in the order asked for.
class Object {
public:
    explicit Object(KeyOrder order)
        : m_order(order)
    {
    }

    // Stores the key twice: as raw UTF-8 bytes to sort by, and already quoted for output. str may
    // throw IllFormedText here, for a key taken from the source index as well as for a value.
    Object& add(QStringView key, QByteArray value)
    {
        m_members.push_back({key.toUtf8(), str(key), std::move(value)});
        return *this;
    }

    // Literal keys are read as Latin-1, which is the same as their ASCII text.
    Object& add(const char* key, QByteArray value) { return add(QString::fromLatin1(key), std::move(value)); }

    template<class T, class Encode>
    Object& addIfPresent(const char* key, const std::optional<T>& value, Encode encode)
    {
        // An empty optional adds no member at all, so an absent field never appears as null.
        if (value)
            add(key, encode(*value));
        return *this;
    }

    QByteArray finish()
    {
        // Sorting compares UTF-8 bytes, not UTF-16 units, and stable_sort keeps members with equal
        // keys in the order they were added. Example: a block's declared order id, text,
        // sourceRefs becomes id, sourceRefs, text.
        if (m_order == KeyOrder::sorted)
            std::stable_sort(m_members.begin(), m_members.end(),
                             [](const Member& a, const Member& b) { return a.key < b.key; });
        QByteArray out = "{";
        bool first = true;
        for (const Member& member : m_members) {
            if (!std::exchange(first, false))
                out += ',';
            out += member.quotedKey;
            out += ':';
            out += member.value;
        }
        out += '}';
        return out;
    }

private:
    struct Member {
        QByteArray key; // UTF-8, the sort key
        QByteArray quotedKey;
        QByteArray value;
    };
    KeyOrder m_order;
    std::vector<Member> m_members;
};

QByteArray encode(const SummarySourceSegment& s, KeyOrder o)
{
    return Object(o)
        .add("id", str(s.id))
        .add("startSeconds", integer(s.startSeconds))
        .add("text", str(s.text))
        .finish();
}

QByteArray encode(const SummarySourceRef& r, KeyOrder o)
{
    return Object(o).add("segmentID", str(r.segmentID)).add("startSeconds", integer(r.startSeconds)).finish();
}

QByteArray refs(const QList<SummarySourceRef>& list, KeyOrder o)
{
    return array(list, [o](const SummarySourceRef& r) { return encode(r, o); });
}

QByteArray encode(const SummaryBlock& b, KeyOrder o)
{
    return Object(o).add("id", str(b.id)).add("text", str(b.text)).add("sourceRefs", refs(b.sourceRefs, o)).finish();
}

QByteArray encode(const SummaryActionItem& a, KeyOrder o)
{
    // owner and deadline appear only when set; in declared order they sit between text and
    // sourceRefs.
    return Object(o)
        .add("id", str(a.id))
        .add("text", str(a.text))
        .addIfPresent("owner", a.owner, [](const QString& v) { return str(v); })
        .addIfPresent("deadline", a.deadline, [](const QString& v) { return str(v); })
        .add("sourceRefs", refs(a.sourceRefs, o))
        .finish();
}

QByteArray blocks(const QList<SummaryBlock>& list, KeyOrder o)
{
    return array(list, [o](const SummaryBlock& b) { return encode(b, o); });
}

QByteArray encode(const MeetingSummaryContent& c, KeyOrder o)
{
    // All six section arrays are written even when empty, so the reader, which requires each of
    // them, accepts the output. The sorted order is actionItems, currentState, decisions,
    // openQuestions, overview, personalItems.
    return Object(o)
        .add("overview", blocks(c.overview, o))
        .add("currentState", blocks(c.currentState, o))
        .add("decisions", blocks(c.decisions, o))
        .add("actionItems", array(c.actionItems, [o](const SummaryActionItem& a) { return encode(a, o); }))
        .add("personalItems", blocks(c.personalItems, o))
        .add("openQuestions", blocks(c.openQuestions, o))
        .finish();
}

QByteArray strings(const QStringList& list)
{
    return array(list, [](const QString& s) { return str(s); });
}

QByteArray segments(const QList<SummarySourceSegment>& list, KeyOrder o)
{
    return array(list, [o](const SummarySourceSegment& s) { return encode(s, o); });
}

QByteArray encode(const SummarizeRequest& r, KeyOrder o)
{
    // previous is left out when it has no value. previousSourceIDs, segments and aliases are
    // always written, as [] when empty.
    return Object(o)
        .add("requestID", str(r.requestID))
        .addIfPresent("previous", r.previous, [o](const MeetingSummaryContent& c) { return encode(c, o); })
        .add("previousSourceIDs", strings(r.previousSourceIDs))
        .add("segments", segments(r.segments, o))
        .add("targetLanguage", str(r.targetLanguage))
        .add("aliases", strings(r.aliases))
        .add("final", boolean(r.final))
        .add("schemaVersion", integer(r.schemaVersion))
        .add("promptVersion", str(r.promptVersion))
        .finish();
}

QByteArray encode(const SummarizeResponse& r, KeyOrder o)
{
    return Object(o)
        .add("content", encode(r.content, o))
        .add("processedThrough", str(r.processedThrough))
        .add("schemaVersion", integer(r.schemaVersion))
        .add("promptVersion", str(r.promptVersion))
        .finish();
}

QByteArray encode(const MeetingSummaryDocument& d, KeyOrder o)
{
    // An invalid updatedAt is refused before anything is built, so write returns none for the
    // whole document.
    if (!d.updatedAt.isValid())
        throw IllFormedText{};
    // The source index becomes a nested object keyed by segment id. QMap yields the keys in UTF-16
    // order, which stands for declared order and is re-sorted by UTF-8 bytes for sorted.
    Object index(o);
    for (auto it = d.sourceIndex.cbegin(); it != d.sourceIndex.cend(); ++it)
        index.add(it.key(), encode(it.value(), o));
    return Object(o)
        .add("recordID", str(d.recordID))
        .add("transcriptFileName", str(d.transcriptFileName))
        .add("content", encode(d.content, o))
        .add("sourceIndex", index.finish())
        .addIfPresent("processedThrough", d.processedThrough, [](const QString& v) { return str(v); })
        .add("schemaVersion", integer(d.schemaVersion))
        .add("promptVersion", str(d.promptVersion))
        .addIfPresent("sourceFingerprint", d.sourceFingerprint, [](const QString& v) { return str(v); })
        .add("updatedAt", integer(d.updatedAt.toMSecsSinceEpoch()))
        .add("isFinal", boolean(d.isFinal))
        .add("status", str(rawValue(d.status)))
        .finish();
}

QByteArray encode(const QList<SummarySourceSegment>& list, KeyOrder o)
{
    return segments(list, o);
}

// The key order is unused; an enumeration is written only as its quoted text, such as "finished".
QByteArray encode(MeetingSummaryStatus status, KeyOrder)
{
    return str(rawValue(status));
}

QByteArray encode(MeetingSummaryConsent consent, KeyOrder)
{
    return str(rawValue(consent));
}

// ---------------------------------------------------------------- reading

struct ReadFailure {};

QJsonValue required(const QJsonObject& o, const char* key)
{
    // Only an absent member fails here. A null passes, then fails the type check its caller
    // applies, so a required member can never be null.
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (v.isUndefined())
        throw ReadFailure{};
    return v;
}

QJsonObject object(const QJsonValue& v)
{
    if (!v.isObject())
        throw ReadFailure{};
    return v.toObject();
}

QString text(const QJsonValue& v)
{
    if (!v.isString())
        throw ReadFailure{};
    return v.toString();
}

// toInteger returns its default unless the number is a whole value that fits in qint64. Different
// results for the defaults 0 and 1 therefore mean the value is not one. Example: 3.0 gives 3 both
// times and is accepted; 2.5 gives 0 and 1 and fails.
qint64 whole(const QJsonValue& v)
{
    if (!v.isDouble())
        throw ReadFailure{};
    const qint64 a = v.toInteger(0);
    if (a != v.toInteger(1))
        throw ReadFailure{}; // a fraction, or beyond 64 bits
    return a;
}

bool flag(const QJsonValue& v)
{
    if (!v.isBool())
        throw ReadFailure{};
    return v.toBool();
}

std::optional<QString> optionalText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1StringView(key));
    // Absent and null both give none; any other non-string value fails.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return text(v);
}

// The element type follows the decoder's return type. One bad element throws, and that fails the
// whole list.
template<class Decode>
auto list(const QJsonValue& v, Decode decode)
{
    if (!v.isArray())
        throw ReadFailure{};
    QList<decltype(decode(QJsonValue()))> out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue& element : a)
        out.append(decode(element));
    return out;
}

QStringList textList(const QJsonValue& v)
{
    return list(v, [](const QJsonValue& e) { return text(e); });
}

// Declared only; each readable type supplies its own specialisation below.
template<class T>
T decode(const QJsonValue& v);

template<>
SummarySourceSegment decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    // Only the declared keys are looked up, so members the struct does not declare are ignored.
    return {text(required(o, "id")), whole(required(o, "startSeconds")), text(required(o, "text"))};
}

template<>
SummarySourceRef decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    return {text(required(o, "segmentID")), whole(required(o, "startSeconds"))};
}

QList<SummarySourceRef> refList(const QJsonValue& v)
{
    return list(v, [](const QJsonValue& e) { return decode<SummarySourceRef>(e); });
}

template<>
SummaryBlock decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    // sourceRefs must be present as an array, but an empty array is accepted here.
    return {text(required(o, "id")), text(required(o, "text")), refList(required(o, "sourceRefs"))};
}

template<>
SummaryActionItem decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    SummaryActionItem item;
    item.id = text(required(o, "id"));
    item.text = text(required(o, "text"));
    item.owner = optionalText(o, "owner");
    item.deadline = optionalText(o, "deadline");
    item.sourceRefs = refList(required(o, "sourceRefs"));
    return item;
}

QList<SummaryBlock> blockList(const QJsonObject& o, const char* key)
{
    return list(required(o, key), [](const QJsonValue& e) { return decode<SummaryBlock>(e); });
}

template<>
MeetingSummaryContent decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    MeetingSummaryContent c;
    c.overview = blockList(o, "overview");
    c.currentState = blockList(o, "currentState");
    c.decisions = blockList(o, "decisions");
    // Each of the six sections must be present as an array, even an empty one.
    c.actionItems = list(required(o, "actionItems"), [](const QJsonValue& e) { return decode<SummaryActionItem>(e); });
    c.personalItems = blockList(o, "personalItems");
    c.openQuestions = blockList(o, "openQuestions");
    return c;
}

template<>
QList<SummarySourceSegment> decode(const QJsonValue& v)
{
    return list(v, [](const QJsonValue& e) { return decode<SummarySourceSegment>(e); });
}

template<>
SummarizeRequest decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    SummarizeRequest r;
    r.requestID = text(required(o, "requestID"));
    // previous alone may be absent or null, matching the writer, which leaves it out when it has
    // no value.
    const QJsonValue previous = o.value(QLatin1StringView("previous"));
    if (!previous.isUndefined() && !previous.isNull())
        r.previous = decode<MeetingSummaryContent>(previous);
    r.previousSourceIDs = textList(required(o, "previousSourceIDs"));
    r.segments = decode<QList<SummarySourceSegment>>(required(o, "segments"));
    r.targetLanguage = text(required(o, "targetLanguage"));
    r.aliases = textList(required(o, "aliases"));
    r.final = flag(required(o, "final"));
    r.schemaVersion = whole(required(o, "schemaVersion"));
    r.promptVersion = text(required(o, "promptVersion"));
    return r;
}

template<>
SummarizeResponse decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    // processedThrough is required here, unlike in the document, where it is optional.
    return {decode<MeetingSummaryContent>(required(o, "content")), text(required(o, "processedThrough")),
            whole(required(o, "schemaVersion")), text(required(o, "promptVersion"))};
}

template<>
MeetingSummaryStatus decode(const QJsonValue& v)
{
    // A non-string fails in text; a string must match one of the five status texts exactly.
    const auto status = meetingSummaryStatusFromRawValue(text(v));
    if (!status)
        throw ReadFailure{};
    return *status;
}

template<>
MeetingSummaryConsent decode(const QJsonValue& v)
{
    const auto consent = meetingSummaryConsentFromRawValue(text(v));
    if (!consent)
        throw ReadFailure{};
    return *consent;
}

QDateTime milliseconds(const QJsonValue& v)
{
    if (!v.isDouble())
        throw ReadFailure{};
    constexpr double kLimit = 8.64e15; // ±100 million days, as ECMAScript dates
    const double ms = v.toDouble();
    if (!std::isfinite(ms) || std::abs(ms) > kLimit)
        throw ReadFailure{};
    const qint64 exact = v.toInteger(0);
    return QDateTime::fromMSecsSinceEpoch(exact == v.toInteger(1) ? exact : std::llround(ms), Qt::UTC);
}

template<>
MeetingSummaryDocument decode(const QJsonValue& v)
{
    const QJsonObject o = object(v);
    MeetingSummaryDocument d;
    // Every field except processedThrough and sourceFingerprint is required.
    d.recordID = text(required(o, "recordID"));
    d.transcriptFileName = text(required(o, "transcriptFileName"));
    d.content = decode<MeetingSummaryContent>(required(o, "content"));
    // sourceIndex must be an object. Each member's key becomes the map key, and its value must be
    // a complete segment.
    const QJsonObject index = object(required(o, "sourceIndex"));
    for (auto it = index.begin(); it != index.end(); ++it)
        d.sourceIndex.insert(it.key(), decode<SummarySourceSegment>(it.value()));
    d.processedThrough = optionalText(o, "processedThrough");
    d.schemaVersion = whole(required(o, "schemaVersion"));
    d.promptVersion = text(required(o, "promptVersion"));
    d.sourceFingerprint = optionalText(o, "sourceFingerprint");
    d.updatedAt = milliseconds(required(o, "updatedAt"));
    d.isFinal = flag(required(o, "isFinal"));
    d.status = decode<MeetingSummaryStatus>(required(o, "status"));
    return d;
}

// Qt parses only objects and arrays at the top level, so the text is read as
// the single element of an array.
std::optional<QJsonValue> parse(QByteArrayView json)
{
    // Example: the text 42 becomes [42], a one-element array whose element is returned. Empty
    // input gives [] and text such as 1,2 gives two elements; both are refused, as is any parse
    // error.
    QByteArray wrapped;
    wrapped.reserve(json.size() + 2);
    wrapped += '[';
    wrapped += json;
    wrapped += ']';
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

} // namespace

qsizetype encodedTextSize(QStringView text)
{
    try {
        // Subtracts the two quote bytes from the quoted form. Example: a"b is written as "a\"b",
        // which is 6 bytes, so the result is 4.
        return str(text).size() - 2;
    } catch (const IllFormedText&) {
        return -1;
    }
}

template<class T>
std::optional<QByteArray> write(const T& value, KeyOrder order)
{
    // Catches only IllFormedText, thrown by str or by a document's invalid updatedAt. The key
    // order is passed down to every nested encode.
    try {
        return encode(value, order);
    } catch (const IllFormedText&) {
        return std::nullopt;
    }
}

template<class T>
std::optional<T> read(QByteArrayView json)
{
    // A parse failure and a ReadFailure both become none. A top-level value of the wrong JSON
    // kind, such as an array given for a document, fails in object().
    const std::optional<QJsonValue> value = parse(json);
    if (!value)
        return std::nullopt;
    try {
        return decode<T>(*value);
    } catch (const ReadFailure&) {
        return std::nullopt;
    }
}

// The template bodies exist only in this file, so write and read link only for the types
// instantiated here.
template std::optional<QByteArray> write(const SummarySourceSegment&, KeyOrder);
template std::optional<SummarySourceSegment> read(QByteArrayView);
template std::optional<QByteArray> write(const QList<SummarySourceSegment>&, KeyOrder);
template std::optional<QList<SummarySourceSegment>> read(QByteArrayView);
template std::optional<QByteArray> write(const SummarySourceRef&, KeyOrder);
template std::optional<SummarySourceRef> read(QByteArrayView);
template std::optional<QByteArray> write(const SummaryBlock&, KeyOrder);
template std::optional<SummaryBlock> read(QByteArrayView);
template std::optional<QByteArray> write(const SummaryActionItem&, KeyOrder);
template std::optional<SummaryActionItem> read(QByteArrayView);
template std::optional<QByteArray> write(const MeetingSummaryContent&, KeyOrder);
template std::optional<MeetingSummaryContent> read(QByteArrayView);
template std::optional<QByteArray> write(const SummarizeRequest&, KeyOrder);
template std::optional<SummarizeRequest> read(QByteArrayView);
template std::optional<QByteArray> write(const SummarizeResponse&, KeyOrder);
template std::optional<SummarizeResponse> read(QByteArrayView);
template std::optional<QByteArray> write(const MeetingSummaryDocument&, KeyOrder);
template std::optional<MeetingSummaryDocument> read(QByteArrayView);
template std::optional<QByteArray> write(const MeetingSummaryStatus&, KeyOrder);
template std::optional<MeetingSummaryStatus> read(QByteArrayView);
template std::optional<QByteArray> write(const MeetingSummaryConsent&, KeyOrder);
template std::optional<MeetingSummaryConsent> read(QByteArrayView);

} // namespace SummaryJSON
