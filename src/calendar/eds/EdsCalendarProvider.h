#pragma once
// The desktop's calendars, read through Evolution Data Server: the calendars
// of GNOME Calendar, Evolution and GNOME Online Accounts. It only reads.
//
// Access is the user's stored consent (CalendarConsent) together with whether
// the calendar service can be reached:
//   no consent -> notDetermined; "denied" -> denied;
//   "granted" with the service -> authorized; otherwise -> restricted.
// requestAccess() asks through a CalendarConsentPrompt and stores the answer.
//
// Main thread. The service's asynchronous calls and signals arrive on GLib's
// default main context, which is the loop Qt runs on the main thread; when Qt
// runs without it, the provider answers `restricted` to everything.
#include "calendar/CalendarChangeProviding.h"
#include "calendar/CalendarProviding.h"
#include "calendar/DesktopCalendarRawEvent.h"
#include "calendar/eds/EdsRegistry.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

class CalendarConsent;
class CalendarConsentPrompt;
class EdsChangeStream;

class EdsCalendarProvider final : public CalendarProviding, public CalendarChangeProviding {
public:
    struct Options {
        CalendarConsent* consent = nullptr;            // CalendarConsent::shared() when null
        std::shared_ptr<CalendarConsentPrompt> prompt; // the installed prompt when null
        std::chrono::milliseconds registryWait{5000};  // bound on reaching the service
        std::chrono::milliseconds calendarWait{10000}; // bound on reading one calendar
    };

    EdsCalendarProvider();
    explicit EdsCalendarProvider(Options options);
    ~EdsCalendarProvider() override;

    CalendarSource source() const override { return CalendarSource::macOS; }
    QCoro::Task<CalendarProviderAuthorization> currentAuthorization() override;
    QCoro::Task<CalendarProviderAuthorization> requestAccess() override;
    // Throws DesktopCalendarProviderError::unauthorized without access, and
    // std::runtime_error when calendars exist but none could be read.
    QCoro::Task<QList<CalendarEventCandidate>> fetchEvents(QDateTime from, QDateTime to) override;
    std::unique_ptr<CalendarChangeStream> changeStream() override;

    // The raw occurrences of every enabled calendar over [from, to]; what
    // fetchEvents maps. Same failures.
    QCoro::Task<QList<DesktopCalendarRawEvent>> fetchRawEvents(QDateTime from, QDateTime to);
    // Whether the calendar service can be reached now (asks it; no consent needed).
    QCoro::Task<bool> serviceReachable();
    // How many calendar views the live subscriptions have started.
    int liveViews() const;

    // Whether the calling thread runs Qt on GLib's default main context.
    static bool runsOnGLibMainContext();

private:
    QCoro::Task<EdsRegistryResult> reachService();

    CalendarConsent& m_consent;
    const std::shared_ptr<CalendarConsentPrompt> m_prompt;
    const std::chrono::milliseconds m_registryWait;
    const std::chrono::milliseconds m_calendarWait;
    const bool m_onGLibLoop;
    std::vector<QPointer<EdsChangeStream>> m_streams;
};
