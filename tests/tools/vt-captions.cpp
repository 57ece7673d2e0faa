// vt-captions: runs a caption session without any window - the default
// output's sound captured, transcribed on the device, cut into chunks and
// translated - and prints one line per event a person cares about:
//
//   chunk: <source> => <translation>   a chunk's translation completed
//   status: <text>                     the status line changed
//   banner: <text>                     a banner appeared
//   transcript: <path>                 the session's record, written at its end
//
//   vt-captions [--seconds N] [--target LANGUAGE] [--locale ID] [--trace]
//               [--stop-on-input]
//
// --stop-on-input stops the session when a line (or the end) arrives on the
// standard input, for tests that stop it at a moment of their choosing.
// --trace adds the recogniser's finals and every chunk cut and withdrawn
// (CaptionTrace.h).
//
// The session uses the signed-in session token from the keyring, or the one
// in VANTOREL_SESSION_TOKEN for this run only (never stored). The settings are
// the user's, read from a copy: options change nothing that is stored. The
// service base is the built-in one, or the loopback server named by
// VANTOREL_TEST_SERVICE_URL. The record goes to the records folder of the
// settings (a session shorter than 30 s or with fewer than three spoken
// chunks leaves none). SIGTERM and SIGINT stop the session as the quit
// command of the application does: the record is saved, then the run ends
// (a second signal ends it at once). Exits 0 after a session that ran and
// stopped, 1 when it could not start, 2 for bad arguments.
#include "CaptionTrace.h"
#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/EdsCalendarProvider.h"
#include "foundation/L10n.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "session/AppLanguagePreference.h"
#include "session/CaptionState.h"
#include "session/SessionTokenStore.h"
#include "session/lifecycle/SessionCore.h"
#include "shell/TerminationSignals.h"

#include <qcoro/qcorotask.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QSet>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>

#include <unistd.h>

namespace {

// The token of this run only: kept in memory, never written anywhere.
class RunSecrets final : public SecretStore {
public:
    Lookup lookup(const SecretKey& key) override
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_items.find(key.service + u'\n' + key.account);
        if (it == m_items.end())
            return {Status::NoItem, {}, {}};
        return {Status::Ok, it->second, {}};
    }
    Outcome store(const SecretKey& key, const QString&, const QByteArray& secret) override
    {
        QMutexLocker locker(&m_mutex);
        m_items[key.service + u'\n' + key.account] = secret;
        return {Status::Ok, {}};
    }
    Outcome clear(const SecretKey& key) override
    {
        QMutexLocker locker(&m_mutex);
        m_items.erase(key.service + u'\n' + key.account);
        return {Status::Ok, {}};
    }

private:
    QMutex m_mutex;
    std::map<QString, QByteArray> m_items;
};

void printLine(const QString& prefix, QString text)
{
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QByteArray line = (prefix + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// After the stop: waits for the final transcript (and the summary), names
// the session's record when there is one, whichever save wrote it last, and
// ends the run.
QCoro::Task<> endRun(CaptionState* state, int exitCode)
{
    co_await state->core().lifecycle().stopFinished();
    co_await state->waitForPendingMeetingFinalization();
    const QString record = state->transcriptPath();
    if (!record.isEmpty() && QFile::exists(record))
        printLine(QStringLiteral("transcript: "), record);
    // Queued: a start that fails at once ends the run before the event loop runs.
    QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
}

} // namespace

int main(int argc, char** argv)
{
    // The user's settings, from a copy: the user's own file is only read,
    // also when it is corrupt (the store sets a corrupt file aside).
    QTemporaryDir work;
    const QString settingsPath = work.filePath(QStringLiteral("settings.json"));
    QFile::copy(SettingsStore::configDir() + QStringLiteral("/settings.json"), settingsPath);
    QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner);
    SettingsStore settings(settingsPath);
    AppLanguagePreference::applyProcessLanguage(settings);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is ever shown
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt-captions"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a headless caption session and prints its events."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Stop after N seconds."),
                                     QStringLiteral("N"));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("English name of the target language."),
                                    QStringLiteral("LANGUAGE"));
    const QCommandLineOption locale(QStringLiteral("locale"), QStringLiteral("Meeting locale (\"en_US\")."),
                                    QStringLiteral("ID"));
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Also print finals, cuts and withdrawals."));
    const QCommandLineOption stopOnInput(QStringLiteral("stop-on-input"),
                                         QStringLiteral("Stop when a line arrives on standard input."));
    parser.addOptions({seconds, target, locale, trace, stopOnInput});
    parser.process(app);
    bool secondsOk = true;
    const double limit = parser.isSet(seconds) ? parser.value(seconds).toDouble(&secondsOk) : 0;
    if (!secondsOk || limit < 0 || limit > 24 * 3600 || !parser.positionalArguments().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    RunSecrets runSecrets;
    std::unique_ptr<SessionTokenStore> runTokens;
    const QString envToken = qEnvironmentVariable("VANTOREL_SESSION_TOKEN").trimmed();
    if (!envToken.isEmpty()) {
        runSecrets.store(SessionTokenStore::itemKey(), QString(), envToken.toUtf8());
        runTokens = std::make_unique<SessionTokenStore>(runSecrets);
    }

    // Calendar consent from the copy too.
    CalendarConsent consent(&settings);
    EdsCalendarProvider::Options calendar;
    calendar.consent = &consent;

    CaptionServices services;
    services.settings = &settings;
    services.calendarProviders = {std::make_shared<EdsCalendarProvider>(calendar)};
    services.tokens = runTokens ? runTokens.get() : &SessionTokenStore::shared();
    CaptionState state(std::move(services));
    if (parser.isSet(target))
        state.setTargetLang(parser.value(target));
    if (parser.isSet(locale))
        state.setLocaleID(parser.value(locale));

    QSet<QUuid> printed;
    QObject::connect(&state, &CaptionState::chunksChanged, &state, [&] {
        for (const CaptionChunk& chunk : state.chunks()) {
            if (chunk.isMarker || !chunk.translationComplete || printed.contains(chunk.id))
                continue;
            printed.insert(chunk.id);
            printLine(QStringLiteral("chunk: "), chunk.en + QStringLiteral(" => ") + chunk.zh);
        }
    });
    if (parser.isSet(trace))
        traceCaptions(state, printLine);
    QObject::connect(&state, &CaptionState::statusChanged, &state,
                     [&] { printLine(QStringLiteral("status: "), state.status()); });
    QObject::connect(&state, &CaptionState::errorBannerChanged, &state, [&] {
        if (const auto banner = state.errorBanner())
            printLine(QStringLiteral("banner: "), banner->text);
    });

    int exitCode = 0;
    bool ending = false;
    bool ended = false;
    QCoro::Task<> end;
    const auto endOnce = [&] {
        if (ended)
            return;
        ended = true;
        // The drain's end is announced inside the stop, before its last step
        // (which starts the final save) and, when the drain had nothing to
        // wait for, before the stop's task is even kept: begin once that call
        // has returned.
        QTimer::singleShot(0, &state, [&] { end = endRun(&state, exitCode); });
    };
    const auto finish = [&] {
        // Ends once the stop has drained the engine's last words and the
        // record of the session is written.
        if (ending)
            return;
        ending = true;
        if (!state.drainingTranscription()) {
            endOnce();
            return;
        }
        QObject::connect(&state, &CaptionState::drainingTranscriptionChanged, &state, [&] {
            if (!state.drainingTranscription())
                endOnce();
        });
    };
    // A session that ends by itself (a failed start, a lost sound server) ends the run.
    QObject::connect(&state, &CaptionState::runningChanged, &state, [&] {
        if (!state.running() && !state.starting())
            finish();
    });
    QObject::connect(&state, &CaptionState::startingChanged, &state, [&] {
        if (!state.running() && !state.starting()) {
            exitCode = 1;
            finish();
        }
    });
    TerminationSignals signals_;
    QObject::connect(&signals_, &TerminationSignals::received, &state, [&](int) {
        if (state.running() || state.starting()) {
            state.stop(L10n::tr(QStringLiteral("已停止")));
            return;
        }
        if (ending)
            QCoreApplication::exit(exitCode); // a second request: at once
        else
            finish();
    });
    std::unique_ptr<QSocketNotifier> input;
    if (parser.isSet(stopOnInput)) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &state, [&] {
            char buffer[256];
            [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            input->setEnabled(false);
            if (state.running() || state.starting())
                state.stop(L10n::tr(QStringLiteral("已停止")));
        });
    }

    printLine(QStringLiteral("status: "), state.status());
    if (!state.start()) {
        printLine(QStringLiteral("status: "), state.status());
        return 1;
    }
    if (limit > 0) {
        // Counted from the session's start, on a precise timer: a coarse one
        // of this length may fire up to half a second early, and a session
        // just short of 30 s keeps no record.
        QTimer::singleShot(int(limit * 1000), Qt::PreciseTimer, &state, [&] {
            if (state.running() || state.starting())
                state.stop(L10n::tr(QStringLiteral("已停止")));
        });
    }
    return app.exec();
}
