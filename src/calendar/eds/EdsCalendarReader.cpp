/*
 * Reads one calendar's occurrences in three asynchronous steps that share one deadline. The steps
 * are: connect a client, ask its backend for the calendar's own mail address, then have the
 * service expand instances over the window. Each step runs through a GLibOperation bounded by what
 * remains of the deadline. A connect failure or an instance timeout ends the read with read false
 * and a reason. A heap Collector carries the event list and the context into the C callbacks, and
 * it is freed when the service ends the generation.
 */
#include "calendar/eds/EdsCalendarReader.h"

#include "calendar/eds/EdsRawEventReader.h"
#include "calendar/eds/EdsRegistry.h"
#include "calendar/eds/GLibOperation.h"

#include <libecal/libecal.h>

#include <QDeadlineTimer>
#include <QTimeZone>

#include <memory>

namespace EdsCalendarReader {
namespace {

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    // Clamped to at least one millisecond, so a spent deadline still gives the next operation a
    // positive bound.
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

QString describe(GError* error)
{
    const QString text = error ? QStringLiteral("%1 %2: %3")
                                     .arg(QString::fromUtf8(g_quark_to_string(error->domain)))
                                     .arg(error->code)
                                     .arg(QString::fromUtf8(error->message))
                               : QStringLiteral("no answer in time");
    if (error)
        g_error_free(error);
    return text;
}

// Floating times are read in the system's zone.
void useLocalZone(ECalClient* client)
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // When the system zone id is not a builtin libical zone, the client keeps its own default.
    if (ICalTimezone* zone = i_cal_timezone_get_builtin_timezone(id.constData()))
        e_cal_client_set_default_timezone(client, zone);
}

// What the instance callback collects; freed by the destroy notify.
struct Collector {
    gpointer operationData;
    std::shared_ptr<QList<DesktopCalendarRawEvent>> events;
    EdsEventContext context;
};

gboolean collectInstance(ICalComponent* event, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**)
{
    auto* collector = static_cast<Collector*>(data);
    collector->events->append(EdsRawEventReader::read(event, start, end, collector->context));
    return TRUE;
}

void collectionEnded(gpointer data)
{
    std::unique_ptr<Collector> collector(static_cast<Collector*>(data));
    GLibOperation::notify(collector->operationData);
}

} // namespace

QCoro::Task<EdsCalendarReadResult> read(GObjectPtr<ESource> calendar, QStringList identityAddresses, QDateTime from,
                                        QDateTime to, std::chrono::milliseconds bound)
{
    EdsCalendarReadResult result;
    const QDeadlineTimer deadline(bound);

    GLibOperation connectOp(remaining(deadline));
    // The connect call takes whole seconds, at least one: 2500 ms left gives 2, and 400 ms gives 1
    // rather than 0.
    const guint32 connectWait = guint32(std::max<qint64>(1, deadline.remainingTime() / 1000));
    e_cal_client_connect(calendar.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, connectWait, connectOp.cancellable(),
                         GLibOperation::ready, connectOp.callbackData());
    GAsyncResult* connected = co_await connectOp;
    GError* error = nullptr;
    const auto client = connected ? GObjectPtr<ECalClient>::adopt(E_CAL_CLIENT(e_cal_client_connect_finish(connected, &error)))
                                  : GObjectPtr<ECalClient>();
    if (!client) {
        result.failure = QStringLiteral("connect: ") + describe(error);
        co_return result;
    }
    useLocalZone(client.get());

    EdsEventContext context{EdsRegistry::uid(calendar.get()), EdsRegistry::displayName(calendar.get()),
                            identityAddresses};
    GLibOperation addressOp(remaining(deadline));
    e_client_get_backend_property(E_CLIENT(client.get()), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS,
                                  addressOp.cancellable(), GLibOperation::ready, addressOp.callbackData());
    // The address lookup is optional: a timeout or an error leaves the identity addresses as
    // given, and the read goes on.
    if (GAsyncResult* answered = co_await addressOp) {
        gchar* address = nullptr;
        if (e_client_get_backend_property_finish(E_CLIENT(client.get()), answered, &address, nullptr) && address) {
            const QString own = EdsRawEventReader::normalizedAddress(QString::fromUtf8(address));
            // Prepended so the calendar's own address comes before the identities; skipped when it
            // is empty or already listed.
            if (!own.isEmpty() && !context.userAddresses.contains(own))
                context.userAddresses.prepend(own);
        }
        g_free(address);
    }

    // The list is shared with the collector, so appends from the service stay valid even after
    // this coroutine has returned on a timeout.
    auto events = std::make_shared<QList<DesktopCalendarRawEvent>>();
    GLibOperation generateOp(remaining(deadline));
    auto* collector = new Collector{generateOp.notifyData(), events, std::move(context)};
    e_cal_client_generate_instances(client.get(), time_t(from.toSecsSinceEpoch()), time_t(to.toSecsSinceEpoch()),
                                    generateOp.cancellable(), collectInstance, collector, collectionEnded);
    co_await generateOp;
    // On a timeout, any events gathered so far are dropped: only a generation that ended counts as
    // read.
    if (generateOp.timedOut()) {
        result.failure = QStringLiteral("instances: no answer in time");
        co_return result;
    }
    result.read = true;
    result.events = *events;
    co_return result;
}

} // namespace EdsCalendarReader
