// Validation of summarize answers against their requests: which check fails
// first, the size and text limits at their boundaries, and alias evidence.
#include "summaries/validation/MeetingSummaryValidation.h"

#include "support/SummaryFixtures.h"
#include "summaries/validation/SummaryAliasMatcher.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace SummaryFixtures;
using Error = MeetingSummaryValidationError;
using MeetingSummaryValidation::validate;

// kUnknown cites an ID no request segment has and so yields unknownSourceReference; kWrongTime
// cites seg-a at a start second other than seg-a's own and yields sourceReferenceTimeMismatch;
// kSegA is a valid reference; kSegB is what personal items cite to carry alias evidence.
const SummarySourceRef kUnknown{QStringLiteral("nobody"), 0};
const SummarySourceRef kWrongTime{QStringLiteral("seg-a"), 99};
const SummarySourceRef kSegA{QStringLiteral("seg-a"), 0};
const SummarySourceRef kSegB{QStringLiteral("seg-b"), 12}; // names Alex

// `content` with added decisions so that it is exactly `bytes` long as JSON,
// every item text at most 1000 bytes.
MeetingSummaryContent withJsonSize(MeetingSummaryContent content, qsizetype bytes)
{
    // Tries 1 to 19 empty pad decisions. With the pads in place, `free` is how many bytes the pad
    // texts must still supply. A negative value means too many pads; more than 1000 per pad means
    // too few. For example, if three pads leave free at 3500, that is more than 3000, so a fourth
    // pad is tried.
    for (int added = 1; added <= 19; ++added) {
        MeetingSummaryContent c = content;
        for (int i = 0; i < added; ++i)
            c.decisions.append(block(QStringLiteral("pad%1").arg(i, 2, 10, QLatin1Char('0')), {}, {kSegA}));
        qsizetype free = bytes - json(c).size();
        if (free < 0 || free > added * 1000)
            continue;
        // Fills only the added pads, 1000 bytes each, with the remainder going to the last one.
        // For example, a free of 3440 over four pads gives 1000, 1000, 1000 and 440. Each 'x'
        // needs no JSON escaping, so each adds exactly one byte.
        for (qsizetype i = c.decisions.size() - added; i < c.decisions.size(); ++i) {
            const qsizetype n = std::min<qsizetype>(free, 1000);
            c.decisions[i].text = QString(n, QLatin1Char('x'));
            free -= n;
        }
        return c;
    }
    // ADD_FAILURE marks the test failed without aborting it. The unpadded content comes back, so
    // the caller's case still runs.
    ADD_FAILURE() << "cannot pad the content to " << bytes << " bytes";
    return content;
}

// Builds `count` blocks with IDs b0, b1 and so on. They share one text and one reference list, so
// a single call can overflow a section cap or leave every item without references.
QList<SummaryBlock> blocks(int count, const QList<SummarySourceRef>& refs, const QString& text = QStringLiteral("t"))
{
    QList<SummaryBlock> out;
    for (int i = 0; i < count; ++i)
        out.append(block(QStringLiteral("b%1").arg(i), text, refs));
    return out;
}

// 1024 bytes of UTF-8 in 342 characters, plus `extra` ASCII bytes.
QString textOfBytes(int extra)
{
    // U+4F1A lies in the three-byte range of UTF-8, so 341 copies take 1023 bytes. One 'a' brings
    // that to 1024, and textOfBytes(1) is 1025, one byte past the item limit.
    return QString(341, QChar(0x4F1A)) + QString(1 + extra, QLatin1Char('a'));
}

// One table row: `change` edits a valid request/answer pair, and `expected` is the error validate
// must then report, or nullopt for a pass.
struct Case {
    const char* label;
    std::function<void(SummarizeRequest&, SummarizeResponse&)> change;
    std::optional<Error> expected;
};

// Each case starts from a fresh fixture pair, so no edit leaks into the next. ASSERT_EQ proves the
// base answer valid first, so any error comes from the change alone. If it fails, it returns from
// runCases and skips the remaining cases.
void runCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SummarizeRequest req = request();
        SummarizeResponse resp = answerFor(req, sampleContent());
        ASSERT_EQ(validate(resp, req), std::nullopt) << "the base answer is valid";
        c.change(req, resp);
        EXPECT_EQ(validate(resp, req), c.expected) << c.label;
    }
}

// Each case breaks several checks at once, so the expected error shows which check runs first. The
// labels give the order: versions, processedThrough, content size, section caps, then per-item
// checks. Among the item checks, missing references and text size come before unknown references,
// and unknown references win over time mismatches whichever is listed first. Alias evidence comes
// last.
TEST(MeetingSummaryValidationTest, ReportsTheFirstFailingCheck)
{
    runCases({
        {"schema 2 before everything",
         [](auto&, auto& a) {
             // Wrong schema, wrong processedThrough, oversized content and a broken overview all
             // at once; versionMismatch must still be the one reported.
             a.schemaVersion = 2;
             a.processedThrough = "seg-a";
             a.content = withJsonSize(a.content, 20481);
             a.content.overview = blocks(3, {});
         },
         Error::versionMismatch},
        {"another prompt version",
         [](auto&, auto& a) {
             // Only the prompt version differs from the request's. The overview also exceeds its
             // cap and cites an unknown ID.
             a.promptVersion = "2026-09-01-v1";
             a.content.overview = blocks(3, {kUnknown});
         },
         Error::versionMismatch},
        {"a request without segments, whatever the answer",
         [](auto& r, auto& a) {
             // With no segments in the request, no processedThrough can match, whatever the answer
             // holds.
             r.segments.clear();
             a.content.overview = blocks(3, {});
         },
         Error::invalidProcessedThrough},
        {"processed through the first of three",
         [](auto&, auto& a) {
             // Going by the label, the request has three segments and seg-a is the first. That is
             // reported before the content's 20481 bytes.
             a.processedThrough = "seg-a";
             a.content = withJsonSize(a.content, 20481);
         },
         Error::invalidProcessedThrough},
        {"size before caps",
         [](auto&, auto& a) {
             // The overview is replaced before padding, so the padded JSON measures exactly 20481
             // bytes including the three overlong, reference-less overview blocks.
             a.content.overview = blocks(3, {});
             a.content = withJsonSize(a.content, 20481);
         },
         Error::contentTooLarge},
        {"caps before items",
         [](auto&, auto& a) { a.content.overview = blocks(3, {}, textOfBytes(1)); },
         Error::sectionLimitExceeded},
        {"an overview item without references before an unknown decision reference",
         [](auto&, auto& a) {
             // A reference-less overview item in one section and an unknown reference in another;
             // missingSourceReference wins.
             a.content.overview[0].sourceRefs.clear();
             a.content.decisions[0].sourceRefs = {kUnknown};
         },
         Error::missingSourceReference},
        {"text size before references",
         [](auto&, auto& a) { a.content.overview[0] = block("o", textOfBytes(1), {kUnknown}); },
         Error::itemTextTooLarge},
        {"unknown reference listed first", [](auto&, auto& a) { a.content.currentState = blocks(1, {kUnknown, kWrongTime}); },
         Error::unknownSourceReference},
        {"unknown reference listed second", [](auto&, auto& a) { a.content.currentState = blocks(1, {kWrongTime, kUnknown}); },
         Error::unknownSourceReference},
        {"action items come after open questions",
         [](auto&, auto& a) {
             // Clearing an action item's references does not produce an error here; the time
             // mismatch in openQuestions is what gets reported.
             a.content.actionItems[0].sourceRefs.clear();
             a.content.openQuestions = blocks(1, {kWrongTime});
         },
         Error::sourceReferenceTimeMismatch},
        {"a faulty personal item's references before its evidence",
         [](auto&, auto& a) { a.content.personalItems = blocks(1, {kWrongTime}); },
         Error::sourceReferenceTimeMismatch},
        {"a new personal item without evidence",
         [](auto&, auto& a) { a.content.personalItems.append(block("p2", "t", {kSegA})); },
         Error::personalItemWithoutAliasEvidence},
    });
}

TEST(MeetingSummaryValidationTest, EarlierRequestsAndThePreviousSummary)
{
    // An ID the request's segments do not contain, so it is valid only through previousSourceIDs.
    const SummarySourceRef old{QStringLiteral("old-1"), 5};
    const SummaryBlock mine = block("p9", "你负责预算", {old});
    runCases({
        {"a reference known only from earlier requests passes with any start second",
         [](auto& r, auto& a) {
             // For IDs known only from earlier requests the start second is not compared, so 4000
             // passes.
             r.previousSourceIDs = {"old-1"};
             a.content.decisions = blocks(1, {SummarySourceRef{"old-1", 4000}});
         },
         std::nullopt},
        {"a personal item repeated unchanged needs no evidence",
         [mine](auto& r, auto& a) {
             // A personal item equal to one in the previous summary is accepted without alias
             // evidence, even though old-1 is not among the current segments.
             r.previousSourceIDs = {"old-1"};
             r.previous = MeetingSummaryContent{};
             r.previous->personalItems = {mine};
             a.content.personalItems.append(mine);
         },
         std::nullopt},
        {"the same item with another text needs evidence again",
         [mine, old](auto& r, auto& a) {
             // Same ID and references but different text, so the item counts as new and needs
             // evidence.
             r.previousSourceIDs = {"old-1"};
             r.previous = MeetingSummaryContent{};
             r.previous->personalItems = {mine};
             a.content.personalItems.append(block("p9", "你负责全部预算", {old}));
         },
         Error::personalItemWithoutAliasEvidence},
        {"the same item with its references reordered needs evidence again",
         [old](auto& r, auto& a) {
             // Same ID and text, with the two references in the opposite order. The comparison is
             // order-sensitive, so the item counts as changed.
             r.previousSourceIDs = {"old-1", "old-2"};
             r.previous = MeetingSummaryContent{};
             r.previous->personalItems = {block("p9", "t", {old, {"old-2", 1}})};
             a.content.personalItems.append(block("p9", "t", {{"old-2", 1}, old}));
         },
         Error::personalItemWithoutAliasEvidence},
    });
}

// Checks both sides of each limit: 20480 content bytes pass and 20481 fail; 1024 item-text bytes
// pass and 1025 fail. Owner and deadline fields are outside the text limit.
TEST(MeetingSummaryValidationTest, SizeLimitsAtTheirBoundaries)
{
    runCases({
        {"content of 20480 bytes", [](auto&, auto& a) { a.content = withJsonSize(a.content, 20480); }, std::nullopt},
        {"content of 20481 bytes", [](auto&, auto& a) { a.content = withJsonSize(a.content, 20481); },
         Error::contentTooLarge},
        {"item text of 1024 bytes", [](auto&, auto& a) { a.content.overview[0].text = textOfBytes(0); }, std::nullopt},
        {"item text of 1025 bytes", [](auto&, auto& a) { a.content.overview[0].text = textOfBytes(1); },
         Error::itemTextTooLarge},
        {"action item text of 1025 bytes", [](auto&, auto& a) { a.content.actionItems[0].text = textOfBytes(1); },
         Error::itemTextTooLarge},
        {"owner and deadline are not limited",
         [](auto&, auto& a) {
             a.content.actionItems[0].owner = QString(3000, 'o');
             a.content.actionItems[0].deadline = QString(3000, 'd');
         },
         std::nullopt},
    });
    // Confirms the helper itself: 341 × 3 + 1 = 1024 UTF-8 bytes.
    EXPECT_EQ(textOfBytes(0).toUtf8().size(), 1024);
}

// Caps found by these rows: overview 2, current state 8, and 20 for decisions, action items,
// personal items and open questions. Personal items cite kSegB, so the evidence check passes and
// only the count is under test.
TEST(MeetingSummaryValidationTest, SectionCaps)
{
    // Action items with no owner or deadline, each citing kSegA.
    const auto actions = [](int n) {
        QList<SummaryActionItem> out;
        for (int i = 0; i < n; ++i)
            out.append({QStringLiteral("a%1").arg(i), "t", std::nullopt, std::nullopt, {kSegA}});
        return out;
    };
    runCases({
        {"overview 2", [](auto&, auto& a) { a.content.overview = blocks(2, {kSegA}); }, std::nullopt},
        {"overview 3", [](auto&, auto& a) { a.content.overview = blocks(3, {kSegA}); }, Error::sectionLimitExceeded},
        {"current state 8", [](auto&, auto& a) { a.content.currentState = blocks(8, {kSegA}); }, std::nullopt},
        {"current state 9", [](auto&, auto& a) { a.content.currentState = blocks(9, {kSegA}); },
         Error::sectionLimitExceeded},
        {"decisions 20", [](auto&, auto& a) { a.content.decisions = blocks(20, {kSegA}); }, std::nullopt},
        {"decisions 21", [](auto&, auto& a) { a.content.decisions = blocks(21, {kSegA}); }, Error::sectionLimitExceeded},
        {"action items 20", [&](auto&, auto& a) { a.content.actionItems = actions(20); }, std::nullopt},
        {"action items 21", [&](auto&, auto& a) { a.content.actionItems = actions(21); }, Error::sectionLimitExceeded},
        {"personal items 20", [](auto&, auto& a) { a.content.personalItems = blocks(20, {kSegB}); }, std::nullopt},
        {"personal items 21", [](auto&, auto& a) { a.content.personalItems = blocks(21, {kSegB}); },
         Error::sectionLimitExceeded},
        {"open questions 20", [](auto&, auto& a) { a.content.openQuestions = blocks(20, {kSegA}); }, std::nullopt},
        {"open questions 21", [](auto&, auto& a) { a.content.openQuestions = blocks(21, {kSegA}); },
         Error::sectionLimitExceeded},
    });
}

// For each row, the request has a neutral segment s1 and a segment s2 holding the row's text. The
// rows show the rules: an alias must not run into a following letter, digit or underscore, and
// must match case- and width-insensitively and literally rather than as a pattern. A CJK alias
// matches inside a longer word but not across a space. Blank aliases are skipped, and an empty
// alias list or blank segment gives no evidence.
TEST(MeetingSummaryValidationTest, AliasEvidence)
{
    const struct {
        const char* label;
        QStringList aliases;
        QString segmentText;
        bool evidence;
    } cases[] = {
        {"inside a word", {"dev"}, "the device is ready", false},
        {"followed by a comma", {"dev"}, "ask dev, then ship", true},
        {"at the end of the text", {"dev"}, "this one is for dev", true},
        {"at the start of the text", {"dev"}, "dev will do it", true},
        {"a later occurrence counts", {"dev"}, "devices first, then dev", true},
        {"followed by an underscore", {"dev"}, "dev_team owns it", false},
        {"followed by a digit", {"dev"}, "dev2 owns it", false},
        {"followed by a non-ASCII letter", {"dev"}, "devé owns it", false},
        {"letter case and full-width forms", {"ＤＥＶ"}, "Dev owns it", true},
        {"CJK inside a longer word", {"张伟"}, "请张伟明跟进", true},
        {"CJK split by a space", {"张伟"}, "请张 伟跟进", false},
        {"kana alias", {"たなか"}, "たなかさんに聞く", true},
        {"c++ literally", {"c++"}, "ask the c++ folks", true},
        {"c++ is no pattern", {"c++"}, "ask the cc folks", false},
        {"a.b literally", {"a.b"}, "see a.b now", true},
        {"a.b is no pattern", {"a.b"}, "see axb now", false},
        {"a blank alias is skipped", {"  ", "dev"}, "dev said so", true},
        {"no aliases at all", {}, "dev said so", false},
        {"a blank segment", {"dev"}, "   ", false},
    };
    for (const auto& c : cases) {
        // Segments are given as {ID, start second, text}. The second argument is the alias list.
        SummarizeRequest req = request({{"s1", 0, "neutral"}, {"s2", 7, c.segmentText}}, c.aliases);
        MeetingSummaryContent content;
        // The item cites both segments. s1 never matches, so evidence from one cited segment is
        // enough.
        content.personalItems = {block("p", "t", {{"s1", 0}, {"s2", 7}})};
        const auto error = validate(answerFor(req, content), req);
        EXPECT_EQ(error, c.evidence ? std::nullopt : std::optional(Error::personalItemWithoutAliasEvidence))
            << c.label;
    }

    // Evidence comes only from the request's own segments.
    SummarizeRequest req = request({{"s1", 0, "neutral"}}, {"dev"});
    // old-dev is valid only through previousSourceIDs. The item's own text contains the alias, but
    // neither that text nor an earlier segment counts as evidence.
    req.previousSourceIDs = {"old-dev"};
    MeetingSummaryContent content;
    content.personalItems = {block("p", "dev said so", {{"old-dev", 3}})};
    EXPECT_EQ(validate(answerFor(req, content), req), Error::personalItemWithoutAliasEvidence);
}

// Each pair of neighbouring rows straddles one edge of a range: the last code point outside and
// the first inside, or the last inside and the first after. A code point beyond U+FFFF is not
// counted.
TEST(MeetingSummaryValidationTest, CJKRangesIncludeBothEnds)
{
    const struct {
        char32_t codePoint;
        bool cjk;
    } cases[] = {
        {0x303F, false}, {0x3040, true}, {0x30FF, true},  {0x3100, false}, {0x33FF, false}, {0x3400, true},
        {0x4DBF, true},  {0x4DC0, false}, {0x4E00, true}, {0x9FFF, true},  {0xA000, false}, {0xABFF, false},
        {0xAC00, true},  {0xD7AF, true},  {0xD7B0, false}, {0xF8FF, false}, {0xF900, true}, {0xFAFF, true},
        {0xFB00, false}, {0xFF65, false}, {0xFF66, true}, {0xFF9F, true},  {0xFFA0, false}, {0x20000, false},
    };
    for (const auto& c : cases) {
        // The ASCII prefix cannot be CJK, so only the appended code point decides. fromUcs4 turns
        // 0x20000 into a surrogate pair.
        const QString text = QStringLiteral("ab") + QString::fromUcs4(&c.codePoint, 1);
        // Hex output names the failing code point in the message.
        EXPECT_EQ(SummaryAliasMatcher::containsCJK(text), c.cjk) << std::hex << quint32(c.codePoint);
    }
}

} // namespace
