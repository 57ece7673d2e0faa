// The exchange reading a streamed answer from an in-memory network, one event
// per piece, so what it read is known to the byte.
#include "pipeline/translation/exchange/TranslationExchange.h"
#include "support/FakeClock.h"
#include "support/MemoryNetwork.h"
#include "support/QtPrinters.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray textEvent(const QString& content, const QString& finishReason = {})
{
    QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    if (!finishReason.isEmpty())
        choice.insert(QStringLiteral("finish_reason"), finishReason);
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

struct Reading {
    QStringList pieces;
    std::optional<ExchangeOutcome> outcome;
};

// Reads the whole body (or until the exchange ends it) with `limit` on the text.
Reading read(MemoryNetwork& network, qsizetype limit, bool readErrorBody)
{
    FakeClock clock;
    Reading reading;
    TranslationExchange::Callbacks callbacks;
    callbacks.onDelta = [&](const QString& added) { reading.pieces << added; };
    callbacks.onEnd = [&](const ExchangeOutcome& outcome) { reading.outcome = outcome; };
    QPointer<TranslationExchange> exchange = new TranslationExchange(clock, readErrorBody, std::move(callbacks), nullptr);
    if (limit >= 0)
        exchange->setTextLimit(limit);
    exchange->start(&network, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/translate"))), "{}");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reading.outcome && !exchange; }, 10000));
    return reading;
}

} // namespace

TEST(TranslationExchange, HandsOutEachPieceOnceAndAnswersTheWholeText)
{
    MemoryNetwork network(textEvent(QStringLiteral("你好")) + textEvent(QStringLiteral("，世界")) +
                              textEvent(QString(), QStringLiteral("stop")) + "data: [DONE]\n\n",
                          1);
    const Reading reading = read(network, -1, true);
    EXPECT_EQ(reading.pieces, (QStringList{"你好", "，世界"}));
    ASSERT_TRUE(reading.outcome);
    EXPECT_EQ(reading.outcome->kind, ExchangeOutcome::Kind::answered);
    EXPECT_EQ(reading.outcome->text, "你好，世界");
}

// The limit is passed by the third 1,000-character event: the exchange ends
// there, hands out nothing of that event and reads not one byte after it, in
// both modes (the service's, which reads error bodies, and the direct one).
TEST(TranslationExchange, AnAnswerPastItsLimitEndsAtTheEventThatPassedIt)
{
    const QByteArray event = textEvent(QString(1000, QLatin1Char('x')));
    QByteArray body;
    for (int i = 0; i < 50; ++i)
        body += event;
    body += textEvent(QString(), QStringLiteral("stop")) + "data: [DONE]\n\n";

    for (const bool service : {true, false}) {
        SCOPED_TRACE(service ? "service" : "direct");
        for (const qsizetype limit : {qsizetype(2000), qsizetype(2999)}) {
            SCOPED_TRACE(limit);
            MemoryNetwork network(body, event.size());
            const Reading reading = read(network, limit, service);
            ASSERT_TRUE(reading.outcome);
            EXPECT_EQ(reading.outcome->kind, ExchangeOutcome::Kind::overlong);
            EXPECT_EQ(reading.pieces, QStringList(2, QString(1000, QLatin1Char('x'))));
            EXPECT_EQ(network.bytesDelivered(), 3 * event.size());
        }
    }

    // Exactly at the limit is still an answer.
    MemoryNetwork network(body, 64 * 1024);
    const Reading reading = read(network, 50 * 1000, true);
    ASSERT_TRUE(reading.outcome);
    EXPECT_EQ(reading.outcome->kind, ExchangeOutcome::Kind::answered);
    EXPECT_EQ(reading.outcome->text.size(), 50 * 1000);
}
