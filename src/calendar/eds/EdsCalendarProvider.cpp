/*
 * Answers the calendar subsystem's access, fetch and change-stream requests from Evolution Data
 * Server. Access combines the stored consent with a fresh registry lookup through
 * EdsCalendarTables::authorization. requestAccess first asks a prompt and records any answer that
 * is not closed. fetchEvents goes through fetchRawEvents, which checks consent, opens the
 * registry, starts one bounded EdsCalendarReader read per enabled calendar, gathers their events,
 * and then maps them. changeStream hands out EdsChangeStream objects and keeps weak pointers to
 * them so liveViews can add up their views.
 */
#include "calendar/eds/EdsCalendarProvider.h"

#include "calendar/DesktopCalendarEventMapper.h"
#include "calendar/DesktopCalendarProviderError.h"
#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/CalendarConsentPrompt.h"
#include "calendar/eds/EdsCalendarReader.h"
#include "calendar/eds/EdsCalendarTables.h"
#include "calendar/eds/EdsChangeStream.h"

#include "foundation/Log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

using Authorization = CalendarProviderAuthorization;

EdsCalendarProvider::EdsCalendarProvider()
    : EdsCalendarProvider(Options{})
{
}

EdsCalendarProvider::EdsCalendarProvider(Options options)
    : m_consent(options.consent ? *options.consent : CalendarConsent::shared())
    , m_prompt(std::move(options.prompt))
    , m_registryWait(options.registryWait)
    , m_calendarWait(options.calendarWait)
    , m_onGLibLoop(runsOnGLibMainContext())
{
    // The GLib check is made once, on the constructing thread: a provider built off the main
    // thread, or before the QCoreApplication exists, stays restricted for its whole life.
    if (!m_onGLibLoop)
        qCWarning(lcCalendar) << "Qt does not run on GLib's main loop here; the calendars cannot be read";
}

EdsCalendarProvider::~EdsCalendarProvider() = default;

bool EdsCalendarProvider::runsOnGLibMainContext()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Qt's GLib dispatcher runs the main thread on g_main_context_default().
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

QCoro::Task<EdsRegistryResult> EdsCalendarProvider::reachService()
{
    // Made anew each time: a registry made earlier keeps listing the
    // calendars after the service has gone.
    co_return co_await EdsRegistry::open(m_registryWait);
}

QCoro::Task<bool> EdsCalendarProvider::serviceReachable()
{
    if (!m_onGLibLoop)
        co_return false;
    const EdsRegistryResult reached = co_await reachService();
    co_return reached.reachable();
}

QCoro::Task<Authorization> EdsCalendarProvider::currentAuthorization()
{
    if (!m_onGLibLoop)
        co_return Authorization::restricted;
    const std::optional<QString> consent = m_consent.stored();
    // The service is asked only when the answer depends on it.
    bool reachable = false;
    // Only "granted" needs the service: a missing, "denied" or unknown answer gives the same state
    // whatever reachable holds.
    if (consent == CalendarConsent::granted()) {
        const EdsRegistryResult reached = co_await reachService();
        reachable = reached.reachable();
    }
    co_return EdsCalendarTables::authorization(consent, reachable);
}

QCoro::Task<Authorization> EdsCalendarProvider::requestAccess()
{
    if (!m_onGLibLoop)
        co_return Authorization::restricted;
    const std::shared_ptr<CalendarConsentPrompt> prompt = m_prompt ? m_prompt : CalendarConsentPrompt::installed();
    // With no prompt given and none installed, the question counts as closed and the stored
    // consent stays as it was.
    const CalendarConsentAnswer answer = prompt ? co_await prompt->ask() : CalendarConsentAnswer::closed;
    // A dismissed prompt writes nothing, so an earlier answer, or its absence, still decides the
    // result; allow stores granted and refuse stores denied.
    if (answer != CalendarConsentAnswer::closed)
        m_consent.setGranted(answer == CalendarConsentAnswer::allow);

    const std::optional<QString> consent = m_consent.stored();
    bool reachable = false;
    if (consent == CalendarConsent::granted()) {
        const EdsRegistryResult reached = co_await reachService();
        // A registry error is logged with its domain and code and gives restricted under a granted
        // consent. A plain timeout skips the log but also leaves reachable false, which gives the
        // same state.
        if (reached.hasError()) {
            const QByteArray domain = reached.errorDomain.toUtf8();
            qCCritical(lcCalendar, "Calendar access request failed: domain=%s code=%ld", domain.constData(),
                       reached.errorCode);
            co_return EdsCalendarTables::authorization(m_consent.stored(), false);
        }
        reachable = reached.reachable();
    }
    const Authorization status = EdsCalendarTables::authorization(m_consent.stored(), reachable);
    // The logged granted flag is this prompt's answer, not the stored consent: a closed prompt
    // over an earlier grant logs granted=0 with status 3.
    const bool granted = answer == CalendarConsentAnswer::allow;
    qCInfo(lcCalendar, "Calendar access request completed: granted=%d status=%ld", int(granted),
           EdsCalendarTables::statusNumber(status));
    co_return status;
}

QCoro::Task<QList<DesktopCalendarRawEvent>> EdsCalendarProvider::fetchRawEvents(QDateTime from, QDateTime to)
{
    // A missing consent and an unreachable service raise the same unauthorized error, so callers
    // cannot tell them apart.
    if (!m_onGLibLoop || m_consent.stored() != CalendarConsent::granted())
        throw DesktopCalendarProviderError::unauthorized;
    const EdsRegistryResult reached = co_await reachService();
    if (!reached.reachable())
        throw DesktopCalendarProviderError::unauthorized;

    const QStringList addresses = EdsRegistry::identityAddresses(reached.registry.get());
    const QList<GObjectPtr<ESource>> calendars = EdsRegistry::enabledCalendars(reached.registry.get());
    // Every calendar is read at once; each is bounded on its own.
    std::vector<QCoro::Task<EdsCalendarReadResult>> reads;
    for (const GObjectPtr<ESource>& calendar : calendars)
        reads.push_back(EdsCalendarReader::read(GObjectPtr<ESource>::ref(calendar.get()), addresses, from, to,
                                                m_calendarWait));
    QList<DesktopCalendarRawEvent> events;
    int readCount = 0;
    // Results are gathered in calendar order, so the first calendar's events come first whichever
    // read finished first.
    for (int i = 0; i < int(reads.size()); ++i) {
        const EdsCalendarReadResult result = co_await std::move(reads[size_t(i)]);
        if (!result.read) {
            qCWarning(lcCalendar).noquote() << "Calendar skipped:" << EdsRegistry::uid(calendars[i].get())
                                            << result.failure;
            continue;
        }
        ++readCount;
        events.append(result.events);
    }
    // A failed calendar is only skipped; the error is thrown only when at least one calendar
    // exists and every one failed. With no enabled calendars the result is an empty list.
    if (!calendars.isEmpty() && readCount == 0)
        throw std::runtime_error("no calendar could be read");
    co_return events;
}

QCoro::Task<QList<CalendarEventCandidate>> EdsCalendarProvider::fetchEvents(QDateTime from, QDateTime to)
{
    const QList<DesktopCalendarRawEvent> raw = co_await fetchRawEvents(from, to);
    QList<CalendarEventCandidate> candidates;
    candidates.reserve(raw.size());
    for (const DesktopCalendarRawEvent& event : raw)
        candidates.append(DesktopCalendarEventMapper::map(event));
    co_return candidates;
}

std::unique_ptr<CalendarChangeStream> EdsCalendarProvider::changeStream()
{
    if (!m_onGLibLoop)
        return std::make_unique<CalendarChangeStream>(); // never signals
    auto stream = std::make_unique<EdsChangeStream>(m_consent, m_registryWait, m_calendarWait);
    // Streams already destroyed have null QPointers and are pruned here, so the list holds only
    // streams still alive.
    std::erase_if(m_streams, [](const QPointer<EdsChangeStream>& s) { return s.isNull(); });
    m_streams.emplace_back(stream.get());
    return stream;
}

int EdsCalendarProvider::liveViews() const
{
    int views = 0;
    for (const QPointer<EdsChangeStream>& stream : m_streams) {
        if (stream)
            views += stream->liveViews();
    }
    return views;
}
