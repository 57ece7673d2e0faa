/*
 * Turns Evolution Data Server activity into a single changed signal while consent is granted. It
 * watches two bus names, the source registry and the calendar factory. It holds one registry with
 * its source signals connected, and one started client view per enabled calendar, each wrapped in
 * a View that disconnects and stops it when destroyed. syncViews is the hub: consent changes, name
 * appearances, source events and finished connections all end in it, and it either tears
 * everything down or opens the registry and then opens the missing views. changed fires on consent
 * and source changes, on objects a view reports after its initial fill, and when the service comes
 * back.
 */
#include "calendar/eds/EdsChangeStream.h"

#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/EdsRegistry.h"
#include "calendar/eds/GLibOperation.h"

#include "foundation/Log.h"

#include <libecal/libecal.h>

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
// The service that serves the calendars' events (the views' other end).
constexpr const char* calendarFactoryBusName = "org.gnome.evolution.dataserver.Calendar8";
} // namespace

// The View's address is the user data of its view's signal handlers, so each View is held through
// a unique_ptr, and its destructor disconnects those handlers before stopping the view.
struct EdsChangeStream::View {
    EdsChangeStream* stream = nullptr;
    QString calendarID;
    GObjectPtr<ECalClient> client;
    GObjectPtr<ECalClientView> view;
    bool complete = false; // the initial fill is over

    ~View()
    {
        if (!view)
            return;
        g_signal_handlers_disconnect_by_data(view.get(), this);
        e_cal_client_view_stop(view.get(), nullptr);
    }
};

EdsChangeStream::EdsChangeStream(CalendarConsent& consent, std::chrono::milliseconds registryWait,
                                 std::chrono::milliseconds calendarWait, QObject* parent)
    : CalendarChangeStream(parent)
    , m_consent(consent)
    , m_registryWait(registryWait)
    , m_calendarWait(calendarWait)
{
    connect(&m_consent, &CalendarConsent::changed, this, &EdsChangeStream::consentChanged);
    // With consent already granted, construction starts watching the bus names and connecting the
    // registry.
    syncViews();
}

EdsChangeStream::~EdsChangeStream()
{
    watchService(false);
    m_views.clear();
    dropRegistry();
}

int EdsChangeStream::liveViews() const
{
    // Views still in their initial fill are not counted.
    return int(std::count_if(m_views.begin(), m_views.end(), [](const auto& view) { return view->complete; }));
}

void EdsChangeStream::consentChanged()
{
    // Emitted before the resync, so listeners read again even when consent was just withdrawn and
    // every view is dropped.
    Q_EMIT changed();
    syncViews();
}

void EdsChangeStream::dropRegistry()
{
    if (m_registry)
        g_signal_handlers_disconnect_by_data(m_registry.get(), this);
    m_registry.reset();
}

void EdsChangeStream::watchService(bool watch)
{
    // Both watches start and stop together; m_nameWatch alone tells whether they are active, and a
    // zero id means none.
    if (watch && !m_nameWatch) {
        m_nameWatch = g_bus_watch_name(G_BUS_TYPE_SESSION, EdsRegistry::busName(), G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       onNameAppeared, onNameVanished, this, nullptr);
        m_factoryWatch = g_bus_watch_name(G_BUS_TYPE_SESSION, calendarFactoryBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                          onFactoryAppeared, onFactoryVanished, this, nullptr);
    } else if (!watch && m_nameWatch) {
        g_bus_unwatch_name(m_nameWatch);
        g_bus_unwatch_name(m_factoryWatch);
        m_nameWatch = m_factoryWatch = 0;
    }
}

void EdsChangeStream::onFactoryAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self)
{
    static_cast<EdsChangeStream*>(self)->factoryAppeared();
}

void EdsChangeStream::onFactoryVanished(GDBusConnection*, const gchar*, gpointer self)
{
    static_cast<EdsChangeStream*>(self)->factoryVanished();
}

void EdsChangeStream::factoryVanished()
{
    m_views.clear(); // they died with the factory
}

void EdsChangeStream::factoryAppeared()
{
    // Counted even without consent, so openView can tell that the factory came back while it was
    // connecting.
    ++m_factoryArrivals;
    if (m_consent.stored() != CalendarConsent::granted())
        return;
    if (!m_connectingRegistry)
        syncViews();
}

void EdsChangeStream::onNameAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self)
{
    static_cast<EdsChangeStream*>(self)->serviceAppeared();
}

void EdsChangeStream::onNameVanished(GDBusConnection*, const gchar*, gpointer self)
{
    static_cast<EdsChangeStream*>(self)->serviceVanished();
}

void EdsChangeStream::serviceVanished()
{
    // What the old owner served is gone with it; its registry keeps a stale list.
    if (m_registry || !m_views.empty())
        m_unreachable = true;
    m_views.clear();
    dropRegistry();
}

void EdsChangeStream::serviceAppeared()
{
    if (m_consent.stored() != CalendarConsent::granted())
        return;
    // The appearance is remembered, so a connection attempt that fails meanwhile runs syncViews
    // again once it ends.
    if (m_connectingRegistry) {
        m_appearedWhileConnecting = true;
        return;
    }
    syncViews();
}

void EdsChangeStream::syncViews()
{
    if (m_consent.stored() != CalendarConsent::granted()) {
        watchService(false);
        m_views.clear();
        dropRegistry();
        return;
    }
    watchService(true);
    // A registry that stopped serving is replaced by a fresh connection instead of being listed;
    // only one connection runs at a time.
    if (!m_registry || !EdsRegistry::isServing(m_registry.get())) {
        if (!m_connectingRegistry)
            connectRegistry();
        return;
    }
    const QList<GObjectPtr<ESource>> calendars = EdsRegistry::enabledCalendars(m_registry.get());
    std::vector<QString> wanted;
    for (const GObjectPtr<ESource>& calendar : calendars)
        wanted.push_back(EdsRegistry::uid(calendar.get()));
    std::erase_if(m_views, [&](const std::unique_ptr<View>& view) {
        return std::find(wanted.begin(), wanted.end(), view->calendarID) == wanted.end();
    });
    for (const GObjectPtr<ESource>& calendar : calendars) {
        const QString id = EdsRegistry::uid(calendar.get());
        const bool open = std::any_of(m_views.begin(), m_views.end(), [&](const auto& v) { return v->calendarID == id; });
        // Calendars whose view is still being opened are skipped, so repeated syncs never start a
        // second openView for one calendar.
        const bool opening = std::find(m_opening.begin(), m_opening.end(), id) != m_opening.end();
        if (!open && !opening)
            openView(GObjectPtr<ESource>::ref(calendar.get()));
    }
}

QCoro::Task<> EdsChangeStream::connectRegistry()
{
    m_connectingRegistry = true;
    m_appearedWhileConnecting = false;
    QPointer<EdsChangeStream> self(this);
    EdsRegistryResult opened = co_await EdsRegistry::open(m_registryWait);
    // The stream may be destroyed while the registry opens; self guards every member access after
    // a suspension.
    if (!self)
        co_return;
    m_connectingRegistry = false;
    if (!opened.reachable()) {
        // Tried again when the service's name gains an owner, or on the next
        // consent change.
        if (!std::exchange(m_unreachable, true))
            qCInfo(lcCalendar).noquote() << "Calendar changes not watched until the calendar service is there:"
                                         << (opened.hasError() ? opened.errorMessage : QStringLiteral("no answer in time"));
        if (std::exchange(m_appearedWhileConnecting, false))
            syncViews();
        co_return;
    }
    dropRegistry();
    m_registry = std::move(opened.registry);
    for (const char* signal : {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
        g_signal_connect(m_registry.get(), signal, G_CALLBACK(onSourceEvent), this);
    if (std::exchange(m_unreachable, false)) {
        qCInfo(lcCalendar) << "Calendar service is there: watching its calendars";
        Q_EMIT changed(); // there is something to read again
    }
    syncViews();
}

QCoro::Task<> EdsChangeStream::openView(GObjectPtr<ESource> calendar)
{
    const QString id = EdsRegistry::uid(calendar.get());
    m_opening.push_back(id);
    QPointer<EdsChangeStream> self(this);
    // The snapshot is compared in failed(): 3 here and 4 at the failure means the factory came
    // back, which triggers a resync.
    const quint64 arrivals = m_factoryArrivals;
    // The id leaves m_opening on every exit where the stream is still alive, always before any
    // resync, so syncViews can open it again.
    const auto done = [&] { std::erase(m_opening, id); };
    // A view that could not be opened is tried again when the factory arrived meanwhile.
    const auto failed = [&] {
        if (m_factoryArrivals != arrivals)
            syncViews();
    };

    GLibOperation connectOp(m_calendarWait);
    const guint32 wait = guint32(std::max<qint64>(1, m_calendarWait.count() / 1000));
    e_cal_client_connect(calendar.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, wait, connectOp.cancellable(),
                         GLibOperation::ready, connectOp.callbackData());
    GAsyncResult* connected = co_await connectOp;
    if (!self)
        co_return;
    GError* error = nullptr;
    auto client = connected ? GObjectPtr<ECalClient>::adopt(E_CAL_CLIENT(e_cal_client_connect_finish(connected, &error)))
                            : GObjectPtr<ECalClient>();
    if (!client) {
        qCWarning(lcCalendar) << "Calendar not watched:" << id << (error ? error->message : "no answer in time");
        g_clear_error(&error);
        done();
        failed();
        co_return;
    }

    GLibOperation viewOp(m_calendarWait);
    // The query "#t" matches every object, so the view reports all of the calendar's events.
    e_cal_client_get_view(client.get(), "#t", viewOp.cancellable(), GLibOperation::ready, viewOp.callbackData());
    GAsyncResult* viewed = co_await viewOp;
    if (!self)
        co_return;
    done();
    ECalClientView* rawView = nullptr;
    if (!viewed || !e_cal_client_get_view_finish(client.get(), viewed, &rawView, &error)) {
        qCWarning(lcCalendar) << "Calendar not watched:" << id << (error ? error->message : "no answer in time");
        g_clear_error(&error);
        failed();
        co_return;
    }
    // Built before the consent check so that, when the check fails, the View's destructor stops
    // the unstarted view and releases the client.
    auto view = std::make_unique<View>();
    view->stream = this;
    view->calendarID = id;
    view->client = std::move(client);
    view->view = GObjectPtr<ECalClientView>::adopt(rawView);
    // Consent withdrawn or the calendar gone while the view was being made.
    if (m_consent.stored() != CalendarConsent::granted())
        co_return;
    for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
        g_signal_connect(rawView, signal, G_CALLBACK(onObjects), view.get());
    g_signal_connect(rawView, "complete", G_CALLBACK(onComplete), view.get());
    e_cal_client_view_set_flags(rawView, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
    e_cal_client_view_start(rawView, &error);
    if (error) {
        qCWarning(lcCalendar) << "Calendar not watched:" << id << error->message;
        g_clear_error(&error);
        co_return;
    }
    // Only a started view enters m_views; one that failed to start is dropped and is opened again
    // on a later sync.
    m_views.push_back(std::move(view));
}

void EdsChangeStream::onSourceEvent(ESourceRegistry*, ESource* source, gpointer self)
{
    // Calendars and identities (the user's addresses) change what is read.
    if (!e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR)
        && !e_source_has_extension(source, E_SOURCE_EXTENSION_MAIL_IDENTITY))
        return;
    auto* stream = static_cast<EdsChangeStream*>(self);
    qCInfo(lcCalendar).noquote() << "Calendar source added, removed or changed:" << EdsRegistry::uid(source);
    Q_EMIT stream->changed();
    // The resync opens views for newly enabled calendars and drops those removed or disabled.
    stream->syncViews();
}

void EdsChangeStream::onObjects(ECalClientView*, gpointer, gpointer data)
{
    auto* view = static_cast<View*>(data);
    // Objects reported during the initial fill are the calendar's existing events, not changes, so
    // they are not announced.
    if (view->complete)
        Q_EMIT view->stream->changed();
}

void EdsChangeStream::onComplete(ECalClientView*, const GError*, gpointer data)
{
    // From here on, this view's object notifications emit changed, and the view counts in
    // liveViews.
    static_cast<View*>(data)->complete = true;
}
