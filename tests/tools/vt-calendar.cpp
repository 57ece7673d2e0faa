// vt-calendar: reads the desktop's calendars the way the application does.
//
//   vt-calendar --consent granted|denied   store the answer to "may Vantorel read your calendars?"
//   vt-calendar --list                     print the access state, then the card's meetings
//                                          ("upcoming", 30 minutes back to 12 hours ahead) and
//                                          today's meetings, one line each
//   vt-calendar --watch                    print a line after every refresh that a calendar
//                                          change brings about (Ctrl-C ends it)
//
// The options combine and run in that order. A meeting line reads
//   HH:mm-HH:mm <tab> title <tab> attendees, comma-separated <tab> participation
// Exits 2 on unusable arguments.
#include "calendar/CalendarCoordinator.h"
#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/EdsCalendarProvider.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimeZone>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace {

// Turns an optional authorization into the word printed after "authorization:". An absent value
// gives "unknown". The switch names every enumerator, so the final return is reached only for a
// value outside them.
QString authorizationText(std::optional<CalendarProviderAuthorization> authorization)
{
    if (!authorization)
        return QStringLiteral("unknown");
    switch (*authorization) {
    case CalendarProviderAuthorization::notDetermined:
        return QStringLiteral("notDetermined");
    case CalendarProviderAuthorization::authorized:
        return QStringLiteral("authorized");
    case CalendarProviderAuthorization::denied:
        return QStringLiteral("denied");
    case CalendarProviderAuthorization::restricted:
        return QStringLiteral("restricted");
    case CalendarProviderAuthorization::needsReconnect:
        return QStringLiteral("needsReconnect");
    }
    return QStringLiteral("unknown");
}

// Prints a "heading: count" line, then one line per meeting. Start and end times are converted to
// local time as HH:mm, and the fields are tab-separated with attendees joined by ", ".
void printMeetings(const QString& heading, const QList<CalendarEventCandidate>& meetings)
{
    out() << heading << ": " << meetings.size() << '\n';
    for (const CalendarEventCandidate& meeting : meetings) {
        out() << meeting.startDate.toLocalTime().toString(QStringLiteral("HH:mm")) << '-'
              << meeting.endDate.toLocalTime().toString(QStringLiteral("HH:mm")) << '\t' << meeting.title << '\t'
              << meeting.attendeeNames.join(QStringLiteral(", ")) << '\t' << rawValue(meeting.participationStatus)
              << '\n';
    }
    // Flushed so the list is out before control returns to the event loop, which keeps running
    // under --watch.
    out().flush();
}

// Only --list does work here, and the result is always 0.
QCoro::Task<int> run(const QCommandLineParser& options, CalendarCoordinator& coordinator)
{
    if (options.isSet(QStringLiteral("list"))) {
        // Both refreshes are awaited in order, so candidates() and todayCandidates() are filled
        // before anything is printed.
        co_await coordinator.refresh(true);
        co_await coordinator.refreshToday(true);
        const auto authorizations = coordinator.authorizations();
        // The state printed is the one kept under CalendarSource::macOS; with no such entry it
        // prints "unknown".
        out() << "authorization: "
              << authorizationText(authorizations.contains(CalendarSource::macOS)
                                       ? std::optional(authorizations.value(CalendarSource::macOS))
                                       : std::nullopt)
              << '\n';
        printMeetings(QStringLiteral("upcoming"), coordinator.candidates());
        printMeetings(QStringLiteral("today"), coordinator.todayCandidates());
    }
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt-calendar"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Reads the desktop's calendars the way Vantorel does."));
    options.addHelpOption();
    options.addOption({QStringLiteral("consent"), QStringLiteral("Store the consent: granted or denied."),
                       QStringLiteral("answer")});
    options.addOption({QStringLiteral("list"), QStringLiteral("Print the access state and the meetings.")});
    options.addOption({QStringLiteral("watch"), QStringLiteral("Print a line after every refresh a change causes.")});
    options.process(app);

    // Consent is handled before the coordinator is built, so a --list in the same run reads with
    // the answer just stored.
    if (options.isSet(QStringLiteral("consent"))) {
        const QString answer = options.value(QStringLiteral("consent"));
        // Any other value (e.g. "yes") ends the run with exit code 2 before anything is stored.
        if (answer != CalendarConsent::granted() && answer != CalendarConsent::denied()) {
            err() << "--consent takes granted or denied\n";
            return 2;
        }
        // A store that cannot be written gives exit code 1, and no consent line is printed.
        if (!CalendarConsent::shared().setGranted(answer == CalendarConsent::granted())) {
            err() << "the settings could not be written\n";
            return 1;
        }
        out() << "consent: " << answer << '\n';
        out().flush();
    }

    CalendarCoordinator coordinator({std::make_shared<EdsCalendarProvider>()}, Clock::system(),
                                    QTimeZone::systemTimeZone(), std::chrono::milliseconds(500));
    const bool watch = options.isSet(QStringLiteral("watch"));
    int status = 0;
    // Connected only after run() has finished, so the refreshes that --list itself caused are
    // never reported.
    auto startWatching = [&] {
        // Only refreshes after this point: those a change brings about.
        QObject::connect(&coordinator, &CalendarCoordinator::isRefreshingChanged, &app, [&] {
            // The signal fires both when a refresh begins and when it ends; only the end prints a
            // line.
            if (coordinator.isRefreshing())
                return;
            out() << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) << " refreshed: "
                  << coordinator.candidates().size() << " upcoming\n";
            out().flush();
        });
    };
    // With --watch and a zero status the loop keeps running until interrupted; otherwise the run
    // ends with the status from run().
    auto work = [&]() -> QCoro::Task<> {
        status = co_await run(options, coordinator);
        if (watch && status == 0)
            startWatching();
        else
            QCoreApplication::exit(status);
    };
    // Queued so that QCoreApplication::exit is called while app.exec() is already running, since
    // exit has no effect on a loop that has not started.
    QTimer::singleShot(0, &app, [&] { work(); });
    return app.exec();
}
