// Transcribes a recording or the system audio with TranscribeEngine.
//
//   vt-transcribe [--locale en-US] [--realtime] FILE.wav
//       feeds the file in 10 ms buffers, as fast as the decoder takes them
//       (or at the pace of the recording with --realtime)
//   vt-transcribe [--locale en-US] --live SECONDS
//       feeds SECONDS of captured system audio
//
// Prints each event on its own line ("volatile: …", "final: …", "error: …") and
// exits after the engine has finished. Exits non-zero when the engine, the file
// or the capture cannot start.
#include "session/StoredUiLanguage.h"
#include "ToolOutput.h"

#include "pipeline/audio/SystemAudioTap.h"
#include "pipeline/speech/TranscribeEngine.h"
#include "pipeline/speech/TranscribeError.h"
#include "pipeline/audio/WavFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

void print(const TranscriptEvent& event)
{
    switch (event.kind) {
    case TranscriptEvent::Kind::Volatile: out() << "volatile: "; break;
    case TranscriptEvent::Kind::Finalized: out() << "final: "; break;
    case TranscriptEvent::Kind::Error: out() << "error: "; break;
    }
    out() << event.text << Qt::endl;
}

// At most this many buffers wait for the decoder while a file is fed at full speed.
constexpr std::size_t kFeedAhead = 128;

QCoro::Task<> feedFile(TranscribeEngine& engine, const WavFile& wav, bool realtime)
{
    const std::size_t step = std::size_t(wav.format.sampleRate / 100); // 10 ms
    QElapsedTimer elapsed;
    elapsed.start();
    for (std::size_t frame = 0; frame < wav.frameCount(); frame += step) {
        if (realtime) {
            const auto due = std::chrono::milliseconds(qint64(double(frame) * 1000.0 / wav.format.sampleRate));
            while (std::chrono::milliseconds(elapsed.elapsed()) < due)
                co_await Clock::system().sleepFor(due - std::chrono::milliseconds(elapsed.elapsed()));
        } else {
            while (engine.pendingBuffers() >= kFeedAhead)
                co_await Clock::system().sleepFor(2ms);
        }
        engine.feed(wav.slice(frame, step), wav.format);
    }
}

QCoro::Task<int> run(QString locale, QString file, bool realtime, int liveSeconds)
{
    std::optional<WavFile> wav;
    if (liveSeconds <= 0) {
        QString error;
        wav = WavFile::read(file, &error);
        if (!wav) {
            err() << file << ": " << error << Qt::endl;
            co_return 2;
        }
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

    if (wav) {
        co_await feedFile(engine, *wav, realtime);
    } else {
        SystemAudioTap tap(false);
        // Named before the co_await: see WorkerJob.h.
        SystemAudioTap::IOBlock feed = [&engine](const AudioBufferList& buffers, const AudioFormat& format) {
            engine.feed(buffers, format);
        };
        try {
            co_await tap.start(std::move(feed));
        } catch (const std::exception& e) {
            err() << QString::fromUtf8(e.what()) << Qt::endl;
            engine.stop();
            co_return 1;
        }
        co_await Clock::system().sleepFor(std::chrono::seconds(liveSeconds));
        tap.stop();
    }
    co_await engine.finish();
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    applyStoredUiLanguage();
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
