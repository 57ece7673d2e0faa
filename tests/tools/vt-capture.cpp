// Checks system-audio capture by hand or from tests.
//
//   vt-capture --list        one line per output device: "<id>\t<name>", "*" before the default
//   vt-capture --probe       "verified", "unconfirmed" or "failed"
//   vt-capture --seconds N   captures N seconds (0 < N <= 3600), printing "level: <dBFS>" every 0.25 s
//
// Exits non-zero with the error text on stderr when the sound server cannot be
// asked, capture fails or the arguments are wrong.
#include "session/AppLanguagePreference.h"
#include "ToolOutput.h"

#include "foundation/L10n.h"
#include "foundation/SettleOnce.h"
#include "pipeline/audio/AudioDevices.h"
#include "pipeline/audio/AudioMeter.h"
#include "pipeline/audio/SystemAudioTap.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kMaxSeconds = 3600;

QCoro::Task<int> list()
{
    // Stays default-constructed if the listing throws; the catch then leaves before it is read.
    AudioDevices::Listing listing;
    // A failure to ask the sound server arrives as an exception, which becomes the error text on
    // stderr and exit status 1.
    try {
        listing = co_await AudioDevices::listing();
    } catch (const std::exception& e) {
        err() << QString::fromUtf8(e.what()) << Qt::endl;
        co_return 1;
    }
    for (const auto& device : listing.devices) {
        // The default is marked by comparing whole device values, so at most the entries equal to
        // listing.defaultDevice get the "*".
        const bool isDefault = listing.defaultDevice == device;
        out() << (isDefault ? "*" : "") << device.id << '\t' << device.name << Qt::endl;
    }
    co_return 0;
}

// The verdict goes only to stdout as one word; the exit status is 0 whatever it is.
QCoro::Task<int> probe()
{
    const auto evidence = co_await SystemAudioTap::probePermission();
    switch (evidence) {
    case SystemAudioTap::PermissionEvidence::verified: out() << "verified" << Qt::endl; break;
    case SystemAudioTap::PermissionEvidence::unconfirmed: out() << "unconfirmed" << Qt::endl; break;
    case SystemAudioTap::PermissionEvidence::failed: out() << "failed" << Qt::endl; break;
    }
    co_return 0;
}

// Runs one timed capture: the tap feeds each buffer to the meter, a 250 ms timer prints its level,
// and the coroutine waits until either the timer or an interruption settles the result.
QCoro::Task<int> capture(double seconds)
{
    // Declared before the tap so it is destroyed after it: the tap's callback holds a reference to
    // the meter.
    AudioMeter meter;
    SystemAudioTap tap;
    // Named before the co_await: see WorkerJob.h.
    SystemAudioTap::IOBlock measure = [&meter](const AudioBufferList& buffers, const AudioFormat& format) {
        meter.ingest(buffers, format);
    };
    try {
        co_await tap.start(std::move(measure));
    } catch (const std::exception& e) {
        err() << QString::fromUtf8(e.what()) << Qt::endl;
        co_return 1;
    }
    // Reset only once start has returned, so the first printed levels cover audio from the running
    // tap.
    meter.reset();

    const auto finished = SettleOnce<int>::make();
    // An interruption prints its reason and settles 1, which becomes the exit status.
    tap.onInterrupted = [finished](const QString& text) {
        err() << text << Qt::endl;
        finished->settle(1);
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&meter] {
        out() << QStringLiteral("level: %1").arg(AudioMeter::levelToDbfs(meter.reading().level), 0, 'f', 1)
              << Qt::endl;
    });
    // Four lines a second; for example --seconds 1 prints about four "level:" lines.
    ticker.start(250);
    // The duration is truncated to whole milliseconds, so 2.5 s waits 2500 ms and 3600 s waits
    // 3600000 ms. With the tap as context object, the callback is dropped if the tap is gone.
    QTimer::singleShot(int(seconds * 1000), &tap, [finished] { finished->settle(0); });
    const int status = co_await finished->future();
    // Stopped before returning, while the meter and the tap are still alive.
    tap.stop();
    co_return status;
}

// A finite number of seconds in (0, kMaxSeconds]; none for anything else.
std::optional<double> parseSeconds(const QString& text)
{
    bool ok = false;
    // For example "abc" fails to convert, "0" and "-1" are not above zero, "3600.5" is above
    // kMaxSeconds, and "3600" passes; non-finite results are rejected as well.
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds)
        return std::nullopt;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    AppLanguagePreference::applyProcessLanguage();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Captures the mix of everything the system plays."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the output devices.")});
    parser.addOption({QStringLiteral("probe"), QStringLiteral("Check that capture works.")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Capture for N seconds (at most 3600), printing levels."),
                      QStringLiteral("N")});
    parser.process(app);

    std::function<QCoro::Task<int>()> work;
    // Only the first of --list, --probe and --seconds that is set is acted on; any others are
    // ignored.
    if (parser.isSet(QStringLiteral("list"))) {
        work = list;
    } else if (parser.isSet(QStringLiteral("probe"))) {
        work = probe;
    } else if (parser.isSet(QStringLiteral("seconds"))) {
        const QString text = parser.value(QStringLiteral("seconds"));
        const auto seconds = parseSeconds(text);
        if (!seconds) {
            err() << L10n::tr(QStringLiteral("--seconds 需要大于 0、不超过 %@ 的秒数，而不是「%@」"),
                              {QString::number(kMaxSeconds), text})
                  << Qt::endl;
            // Exit status 2 marks wrong arguments. The message gets the limit and the rejected
            // text as its two %@ arguments.
            return 2;
        }
        work = [seconds = *seconds] { return capture(seconds); };
    } else {
        // With none of the three options set, showHelp prints the usage and ends the process with
        // status 2.
        parser.showHelp(2);
    }

    int status = 0;
    // Started from a zero-delay timer so the task runs inside app.exec(); the exit() call in its
    // handler then ends that loop.
    QTimer::singleShot(0, &app, [&] {
        // When the task finishes, its result becomes both the event loop's exit code and the value
        // main returns.
        QCoro::connect(work(), &app, [&](int result) {
            status = result;
            QCoreApplication::exit(result);
        });
    });
    app.exec();
    return status;
}
