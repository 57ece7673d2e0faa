/*
 * Checks three pieces of streamed-answer reading. TranslationStream takes one server-sent-event
 * line at a time, appends each delta to its text, and sets the stopped, done and failed flags;
 * succeeded() combines these with the text. HTTPFailurePolicy::messageKey picks the message key
 * for an HTTP failure. BoundedLineReader turns byte pieces into lines under a per-line and a
 * whole-body limit: feed returns false once a limit is passed, overflow() says which limit it was,
 * and finish() hands out the unterminated rest.
 */
#include "pipeline/translation/exchange/BoundedLineReader.h"
#include "support/QtPrinters.h"
#include "pipeline/translation/exchange/HTTPFailurePolicy.h"
#include "pipeline/translation/exchange/TranslationStream.h"

#include <gtest/gtest.h>

namespace {

// Wraps a choices array in a "data:" line, as the streaming API sends it.
QString chunk(const QString& choices)
{
    return QStringLiteral("data: {\"choices\":[%1]}").arg(choices);
}

// Feeds every line, in order, to a fresh stream and returns the stream so its flags can be
// checked.
TranslationStream feed(const QStringList& lines)
{
    TranslationStream stream;
    for (const QString& line : lines)
        stream.accept(line);
    return stream;
}

} // namespace

TEST(TranslationStream, ReadsDeltasFinishReasonAndDone)
{
    // "stop" sets stopped and "[DONE]" sets done; succeeded() needs both, no failure and text that
    // is not blank.
    const auto s = feed({chunk(R"({"delta":{"content":"A"}})"),
                         chunk(R"({"delta":{"content":"B"},"finish_reason":"stop"})"), "data: [DONE]"});
    EXPECT_EQ(s.text, "AB");
    EXPECT_TRUE(s.stopped);
    EXPECT_TRUE(s.done);
    EXPECT_FALSE(s.failed);
    EXPECT_TRUE(s.succeeded());
}

TEST(TranslationStream, RecognisesDoneWithAnySpacing)
{
    for (const char* line : {"data:[DONE]", "data: [DONE]", "data:\t [DONE]  ", "data: [DONE]\t"})
        EXPECT_TRUE(feed({line}).done) << line;
    // Anything after "[DONE]" other than white space means the line is not the end marker, and the
    // stream is marked failed instead.
    EXPECT_FALSE(feed({"data: [DONE] x"}).done);
    EXPECT_TRUE(feed({"data: [DONE] x"}).failed);
}

TEST(TranslationStream, IgnoresLinesThatAreNotData)
{
    // Only lines starting with lower-case "data:" that carry something are read. Comments, other
    // fields, empty data and "Data:" change nothing.
    const auto s = feed({"event: message", ": keep-alive", "", "id: 3", "data:", "data:   ", "Data: {}"});
    EXPECT_EQ(s.text, "");
    EXPECT_FALSE(s.done || s.stopped || s.failed);
}

TEST(TranslationStream, MarksBadEventsAsFailedButKeepsReading)
{
    EXPECT_TRUE(feed({"data: not json"}).failed);
    EXPECT_TRUE(feed({"data: [1,2]"}).failed);

    // An error field fails the stream, but the first choice's delta on the same line is still
    // appended.
    const auto withError = feed({R"(data: {"error":{"message":"x"},"choices":[{"delta":{"content":"kept"}}]})"});
    EXPECT_TRUE(withError.failed);
    EXPECT_EQ(withError.text, "kept");
}

TEST(TranslationStream, FinishReasonOtherThanStopFailsForGood)
{
    // A finish reason of "length" fails the stream. A later "stop" and "[DONE]" set their flags,
    // but the failure is never cleared.
    auto s = feed({chunk(R"({"delta":{"content":"a"},"finish_reason":"length"})")});
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(s.stopped);
    s.accept(chunk(R"({"delta":{},"finish_reason":"stop"})"));
    s.accept("data: [DONE]");
    EXPECT_TRUE(s.stopped);
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(s.succeeded());

    auto nullReason = feed({chunk(R"({"delta":{"content":"a"},"finish_reason":"stop"})"),
                            chunk(R"({"delta":{"content":"b"},"finish_reason":null})")});
    EXPECT_TRUE(nullReason.stopped);
    EXPECT_EQ(nullReason.text, "ab");
}

TEST(TranslationStream, ReadsOnlyTheFirstChoiceAndIgnoresOtherShapes)
{
    // Only the first choice is read, so "two" and its "length" are ignored. Empty choices, choices
    // given as an object, numeric content and a bare string choice are all skipped without failing
    // the stream.
    const auto s = feed({chunk(R"({"delta":{"content":"one"}},{"delta":{"content":"two"},"finish_reason":"length"})"),
                         R"(data: {"choices":[]})", R"(data: {"choices":{"delta":{"content":"x"}}})",
                         chunk(R"({"delta":{"content":5}})"), chunk(R"("text")")});
    EXPECT_EQ(s.text, "one");
    EXPECT_FALSE(s.failed);
}

TEST(TranslationStream, BlankOrUnfinishedAnswersDoNotSucceed)
{
    // Three cases that do not succeed: blank text, a missing "[DONE]", and a missing "stop".
    EXPECT_FALSE(feed({chunk(R"({"delta":{"content":" \n "},"finish_reason":"stop"})"), "data: [DONE]"}).succeeded());
    EXPECT_FALSE(feed({chunk(R"({"delta":{"content":"a"},"finish_reason":"stop"})")}).succeeded());
    EXPECT_FALSE(feed({chunk(R"({"delta":{"content":"a"}})"), "data: [DONE]"}).succeeded());
}

TEST(HTTPFailurePolicy, OnlyRateLimited429GetsItsOwnText)
{
    // Only status 429 with the error "rate_limited" gets its own key. Any other error code, no
    // error code, or another status falls back to the key holding a %@ placeholder.
    EXPECT_EQ(HTTPFailurePolicy::messageKey(429, QStringLiteral("rate_limited")), "请求太频繁，稍等片刻");
    EXPECT_EQ(HTTPFailurePolicy::messageKey(429, QStringLiteral("quota")), "翻译服务暂时故障（%@），稍后自动恢复");
    EXPECT_EQ(HTTPFailurePolicy::messageKey(429, std::nullopt), "翻译服务暂时故障（%@），稍后自动恢复");
    EXPECT_EQ(HTTPFailurePolicy::messageKey(500, QStringLiteral("rate_limited")), "翻译服务暂时故障（%@），稍后自动恢复");
}

TEST(BoundedLineReader, SplitsAtEveryTerminatorAcrossPieces)
{
    // \r, \n and \r\n each end a line, even when split across pieces. "a\r" followed by "\n" gives
    // just "a". "c\n\n" gives "c" and an empty line. The UTF-8 bytes split across "d\xC3" and
    // "\xA9\r" are decoded together as "dé".
    BoundedLineReader reader;
    QList<QString> lines;
    for (const char* piece : {"a\r", "\nb\rc\n", "\n", "d\xC3", "\xA9\r", "e"})
        ASSERT_TRUE(reader.feed(QByteArrayView(piece), lines));
    EXPECT_EQ(lines, (QList<QString>{"a", "b", "c", "", QStringLiteral("dé")}));
    // The unterminated rest comes out once; a second finish() returns nothing.
    EXPECT_EQ(reader.finish(), QStringLiteral("e"));
    EXPECT_EQ(reader.finish(), std::nullopt);
}

TEST(BoundedLineReader, StopsAtALineLongerThanItsLimitBeforeItEnds)
{
    // The first argument is the line limit and the second the body limit. "12345678" is exactly 8
    // characters and passes. "1234" plus "56789" is 9 characters with no terminator yet, so feed
    // fails at once. Every later feed fails too, and finish() returns nothing.
    BoundedLineReader reader(8, 1000);
    QList<QString> lines;
    EXPECT_TRUE(reader.feed("12345678\n1234", lines));
    EXPECT_FALSE(reader.feed("56789", lines)); // no terminator yet: caught while reading
    EXPECT_EQ(reader.overflow(), BoundedLineReader::Overflow::line);
    EXPECT_EQ(lines, QList<QString>{"12345678"});
    EXPECT_FALSE(reader.feed("\n", lines));
    EXPECT_EQ(reader.finish(), std::nullopt);
}

TEST(BoundedLineReader, StopsAtTheBodyLimitButDeliversEarlierLines)
{
    // "ab\ncd\n" (6 bytes) plus "efgh" reaches exactly 10 bytes and is still accepted. The next
    // piece passes the body limit. "efgh" is never delivered, and bytesRead() does not count the
    // refused piece.
    BoundedLineReader reader(100, 10);
    QList<QString> lines;
    EXPECT_TRUE(reader.feed("ab\ncd\n", lines));
    EXPECT_TRUE(reader.feed("efgh", lines)); // exactly 10 bytes
    EXPECT_FALSE(reader.feed("\nij\n", lines));
    EXPECT_EQ(reader.overflow(), BoundedLineReader::Overflow::body);
    EXPECT_EQ(lines, (QList<QString>{"ab", "cd"}));
    EXPECT_EQ(reader.bytesRead(), 10);
}
