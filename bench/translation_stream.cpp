// Reading one streamed translation answer through the translation exchange:
// a body of server-sent events, each carrying 1,000 characters of text, that
// arrives in 16 KiB pieces from an in-memory network (no sockets, no server
// threads in the figures). Argument: the body in KiB (100 and 1,024, the most
// the exchange reads of one answer). No length limit is set, so the whole
// body is read. The consumer keeps the translation so far, as the translator
// does. The time per answer must grow in proportion to the body: ten times the
// body, about ten times the time (and, for BM_ReadStreamedAnswerHeld, ten
// times the text held).
#include "foundation/Clock.h"
#include "pipeline/translation/exchange/BoundedLineReader.h"
#include "pipeline/translation/exchange/TranslationExchange.h"
#include "support/MemoryNetwork.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qsizetype kEventCharacters = 1000;
constexpr qsizetype kPieceBytes = 16 * 1024;

QByteArray sseEvent(const QJsonObject& object)
{
    return QByteArrayLiteral("data: ") + QJsonDocument(object).toJson(QJsonDocument::Compact)
        + QByteArrayLiteral("\n\n");
}

QByteArray chatChunk(const QString& content, const QString& finishReason = {})
{
    QJsonObject choice;
    choice.insert(QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}});
    if (!finishReason.isEmpty())
        choice.insert(QStringLiteral("finish_reason"), finishReason);
    return sseEvent(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}});
}

// As many 1,000-character events as fit in `bytes` with the ending, then the
// ending ("stop" and "[DONE]").
QByteArray answerBody(qint64 bytes)
{
    const QByteArray event = chatChunk(QString(kEventCharacters, QLatin1Char('x')));
    const QByteArray ending = chatChunk(QString(), QStringLiteral("stop")) + QByteArrayLiteral("data: [DONE]\n\n");
    QByteArray body;
    body.reserve(bytes);
    while (body.size() + event.size() + ending.size() <= bytes)
        body += event;
    return body + ending;
}

void BM_ReadStreamedAnswer(benchmark::State& state)
{
    const QByteArray body = answerBody(state.range(0) * 1024);
    MemoryNetwork network(body, kPieceBytes);
    const QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:9/translate")));
    qsizetype characters = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QString kept;
        bool answered = false;
        TranslationExchange::Callbacks callbacks;
        callbacks.onDelta = [&kept](const QString& added) { kept += added; };
        callbacks.onEnd = [&](const ExchangeOutcome& outcome) {
            answered = outcome.kind == ExchangeOutcome::Kind::answered;
            characters = outcome.text.size();
            loop.quit();
        };
        auto* exchange = new TranslationExchange(Clock::system(), false, std::move(callbacks), nullptr);
        exchange->start(&network, request, QByteArray("{}"));
        loop.exec();
        if (!answered) {
            state.SkipWithError("the answer was not read to its end");
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["characters"] = double(characters);
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(BM_ReadStreamedAnswer)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The same answer while the consumer holds every value it was handed until the
// answer ends, as the events that carry deltas to a busy main thread do.
// Counter "held": the UTF-16 units held at the end.
void BM_ReadStreamedAnswerHeld(benchmark::State& state)
{
    const QByteArray body = answerBody(state.range(0) * 1024);
    MemoryNetwork network(body, kPieceBytes);
    const QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:9/translate")));
    double heldUnits = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QList<QString> held;
        bool answered = false;
        TranslationExchange::Callbacks callbacks;
        callbacks.onDelta = [&held](const QString& added) { held << added; };
        callbacks.onEnd = [&](const ExchangeOutcome& outcome) {
            answered = outcome.kind == ExchangeOutcome::Kind::answered;
            loop.quit();
        };
        auto* exchange = new TranslationExchange(Clock::system(), false, std::move(callbacks), nullptr);
        exchange->start(&network, request, QByteArray("{}"));
        loop.exec();
        if (!answered) {
            state.SkipWithError("the answer was not read to its end");
            break;
        }
        heldUnits = 0;
        for (const QString& text : held)
            heldUnits += double(text.size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["held"] = heldUnits;
}
BENCHMARK(BM_ReadStreamedAnswerHeld)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
