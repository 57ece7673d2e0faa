// Checks system-audio capture by hand or from tests.
//
//   vt-capture --list        one line per output device: "<id>\t<name>", "*" before the default
//   vt-capture --probe       "verified", "unconfirmed" or "failed"
//   vt-capture --seconds N   captures N seconds, printing "level: <dBFS>" every 0.25 s
//
// Exits non-zero with the error text on stderr when capture fails.
#include "session/StoredUiLanguage.h"
#include "ToolOutput.h"

#include "pipeline/audio/AudioDevices.h"
#include "pipeline/audio/AudioMeter.h"
#include "pipeline/audio/SystemAudioTap.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

int list()
{
    const auto fallback = AudioDevices::defaultOutputDevice();
    for (const auto& device : AudioDevices::outputDevices()) {
        const bool isDefault = fallback && *fallback == device;
        out() << (isDefault ? "*" : "") << device.id << '\t' << device.name << Qt::endl;
    }
    return 0;
}

int probe()
{
    switch (QCoro::waitFor(SystemAudioTap::probePermission())) {
    case SystemAudioTap::PermissionEvidence::verified: out() << "verified" << Qt::endl; break;
    case SystemAudioTap::PermissionEvidence::unconfirmed: out() << "unconfirmed" << Qt::endl; break;
    case SystemAudioTap::PermissionEvidence::failed: out() << "failed" << Qt::endl; break;
    }
    return 0;
}

int capture(double seconds)
{
    AudioMeter meter;
    SystemAudioTap tap;
    try {
        tap.start([&meter](const AudioBufferList& buffers, const AudioFormat& format) { meter.ingest(buffers, format); });
    } catch (const std::exception& e) {
        err() << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    meter.reset();

    int status = 0;
    tap.onInterrupted = [&](const QString& text) {
        err() << text << Qt::endl;
        status = 1;
        QCoreApplication::quit();
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        out() << QStringLiteral("level: %1").arg(AudioMeter::levelToDbfs(meter.reading().level), 0, 'f', 1)
              << Qt::endl;
    });
    ticker.start(250);
    QTimer::singleShot(int(seconds * 1000), QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    tap.stop();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    applyStoredUiLanguage();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Captures the mix of everything the system plays."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the output devices.")});
    parser.addOption({QStringLiteral("probe"), QStringLiteral("Check that capture works.")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Capture for N seconds, printing levels."),
                      QStringLiteral("N")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("list")))
        return list();
    if (parser.isSet(QStringLiteral("probe")))
        return probe();
    if (parser.isSet(QStringLiteral("seconds"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("seconds")).toDouble(&ok);
        if (!ok || seconds <= 0) {
            err() << "--seconds needs a positive number" << Qt::endl;
            return 2;
        }
        return capture(seconds);
    }
    parser.showHelp(2);
}
