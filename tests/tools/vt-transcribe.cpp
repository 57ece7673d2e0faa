// Transcribes a recording or the system audio with TranscribeEngine.
//
//   vt-transcribe [--locale en-US] [--realtime] FILE.wav
//       feeds the file in 10 ms buffers, read from the file as they are fed,
//       as fast as the decoder takes them (or at the pace of the recording
//       with --realtime)
//   vt-transcribe [--locale en-US] --live SECONDS
//       feeds SECONDS of captured system audio
//
// Prints each event on its own line ("volatile: …", "final: …", "error: …") and
// exits after the engine has finished. Exits 2 when the file cannot be read as
// a WAV file (the reason on standard error), 1 when the engine or the capture
// cannot start, the capture is interrupted or audio was refused by the engine.
#include "session/AppLanguagePreference.h"
#include "ToolOutput.h"

#include "foundation/SettleOnce.h"
#include "pipeline/audio/SystemAudioTap.h"
#include "pipeline/audio/WavFile.h"
#include "pipeline/audio/WavReader.h"
#include "pipeline/speech/TranscribeEngine.h"
#include "pipeline/speech/TranscribeError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

void print(const TranscriptEvent& event)
{
    switch (event.kind) {
    case TranscriptEvent::Kind::Volatile: out() << "volatile: "; break;
    case TranscriptEvent::Kind::Finalized: out() << "final: "; break;
    case TranscriptEvent::Kind::Error: out() << "error: "; break;
    case TranscriptEvent::Kind::AudioSkipped:
        out() << "skipped: " << QString::number(event.skippedSeconds, 'f', 1) << " s" << Qt::endl;
        return;
    }
    out() << event.text << Qt::endl;
}

// At most this many buffers wait for the decoder while a file is fed at full speed.
constexpr std::size_t kFeedAhead = 128;

// Feeds the samples after the header, 10 ms at a time. False when the file
// could not be read to its end (the reason is in the reader).
QCoro::Task<bool> feedFile(TranscribeEngine& engine, WavReader& wav, bool realtime)
{
    const AudioFormat format = wav.format();
    const std::size_t step = std::max<std::size_t>(1, std::size_t(format.sampleRate / 100)); // 10 ms
    QElapsedTimer elapsed;
    elapsed.start();
    for (std::size_t frame = 0;;) {
        if (realtime) {
            const auto due = std::chrono::milliseconds(qint64(double(frame) * 1000.0 / format.sampleRate));
            while (std::chrono::milliseconds(elapsed.elapsed()) < due)
                co_await Clock::system().sleepFor(due - std::chrono::milliseconds(elapsed.elapsed()));
        } else {
            while (engine.pendingBuffers() >= kFeedAhead)
                co_await Clock::system().sleepFor(2ms);
        }
        const QByteArray piece = wav.read(step);
        if (piece.isEmpty())
            break;
        engine.feed(WavFile::interleaved(format, piece), format);
        frame += step;
    }
    co_return wav.error().isEmpty();
}

// Feeds captured system audio for `seconds`, or until the capture is
// interrupted. Returns the interruption's text (empty when there was none);
// throws when the capture cannot start.
QCoro::Task<QString> feedLive(TranscribeEngine& engine, int seconds)
{
    QString interruption;
    const auto ended = SettleOnce<>::make();
    SystemAudioTap tap(false);
    tap.onInterrupted = [&interruption, ended](const QString& text) {
        interruption = text;
        ended->settle();
    };
    // The feeder holds the engine weakly: a capture thread that outlives the
    // engine feeds nothing. Named before the co_await: see WorkerJob.h.
    SystemAudioTap::IOBlock feed = engine.inputFeeder();
    co_await tap.start(std::move(feed));
    [](std::chrono::seconds duration, std::weak_ptr<SettleOnce<>> weak) -> QCoro::Task<> {
        co_await Clock::system().sleepFor(duration);
        if (const auto settle = weak.lock())
            settle->settle();
    }(std::chrono::seconds(seconds), ended);
    co_await ended->future();
    tap.stop();
    co_return interruption;
}

QCoro::Task<int> run(QString locale, QString path, bool realtime, int liveSeconds)
{
    QFile file(path);
    WavReader wav(file);
    if (liveSeconds <= 0 && (!file.open(QIODevice::ReadOnly) || !wav.readHeader())) {
        err() << path << ": " << (file.isOpen() ? wav.error() : file.errorString()) << Qt::endl;
        co_return 2;
    }
    TranscribeEngine engine;
    try {
        co_await engine.start(locale, print);
    } catch (const TranscribeError& e) {
        err() << e.message() << Qt::endl;
        co_return 1;
    } catch (const TranscribeCancelled&) {
        co_return 1;
    }

    int status = 0;
    if (liveSeconds <= 0) {
        if (!co_await feedFile(engine, wav, realtime)) {
            err() << path << ": " << wav.error() << Qt::endl;
            status = 2;
        }
    } else {
        QString interruption;
        try {
            interruption = co_await feedLive(engine, liveSeconds);
        } catch (const std::exception& e) {
            err() << QString::fromUtf8(e.what()) << Qt::endl;
            engine.stop();
            co_return 1;
        }
        if (!interruption.isEmpty()) {
            err() << interruption << Qt::endl;
            status = 1;
        }
    }
    co_await engine.finish();
    if (const quint64 refused = engine.refusedBuffers(); refused > 0) {
        err() << refused << " buffers of audio were refused by the transcriber (see the log)" << Qt::endl;
        status = std::max(status, 1);
    }
    co_return status;
}

} // namespace

int main(int argc, char** argv)
{
    AppLanguagePreference::applyProcessLanguage();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt-transcribe"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Transcribes a WAV file or the system audio."));
    parser.addHelpOption();
    const QCommandLineOption localeOption(QStringLiteral("locale"), QStringLiteral("Locale of the speech."),
                                          QStringLiteral("locale"), QStringLiteral("en-US"));
    const QCommandLineOption realtimeOption(QStringLiteral("realtime"), QStringLiteral("Feed at the pace of the recording."));
    const QCommandLineOption liveOption(QStringLiteral("live"), QStringLiteral("Transcribe SECONDS of system audio."),
                                        QStringLiteral("seconds"));
    parser.addOptions({localeOption, realtimeOption, liveOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("WAV file to transcribe."));
    parser.process(app);

    int liveSeconds = 0;
    if (parser.isSet(liveOption)) {
        bool ok = false;
        liveSeconds = parser.value(liveOption).toInt(&ok);
        if (!ok || liveSeconds <= 0) {
            err() << "--live needs a positive number of seconds" << Qt::endl;
            return 2;
        }
    } else if (parser.positionalArguments().size() != 1) {
        parser.showHelp(2);
    }

    int status = 0;
    const QString file = liveSeconds > 0 ? QString() : parser.positionalArguments().first();
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(run(parser.value(localeOption), file, parser.isSet(realtimeOption), liveSeconds), &app,
                       [&](int result) {
                           status = result;
                           QCoreApplication::exit(result);
                       });
    });
    app.exec();
    return status;
}
