/*
 * Opens the calendar service's source registry and reads calendars and mail identities from it.
 * open creates the registry under a GLibOperation time bound, then checks isServing, because a
 * registry object is made even when no service runs. When that check fails, explainMissingService
 * pings the well-known bus name and copies the bus's error into the EdsRegistryResult. The listing
 * functions take the registry that open returned and hand back owned references or normalised Qt
 * strings.
 */
#include "calendar/eds/EdsRegistry.h"

#include "calendar/eds/EdsRawEventReader.h"
#include "calendar/eds/GLibOperation.h"

#include <libedataserver/libedataserver.h>

namespace EdsRegistry {
namespace {

// Returned by busName and used as the destination of the Ping in explainMissingService.
constexpr const char* registryBusName = "org.gnome.evolution.dataserver.Sources5";

// Consumes the error: its domain, code and message are copied, then it is freed. A null error
// leaves the result untouched, so hasError stays false.
void takeError(EdsRegistryResult& result, GError* error)
{
    if (!error)
        return;
    result.errorDomain = QString::fromUtf8(g_quark_to_string(error->domain));
    result.errorCode = long(error->code);
    result.errorMessage = QString::fromUtf8(error->message);
    g_error_free(error);
}

void setTimedOut(EdsRegistryResult& result)
{
    // A timeout is recorded as G_IO_ERROR/TIMED_OUT, so callers read it through the same fields as
    // a real GLib error.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "the calendar service did not answer in time");
    takeError(result, error);
}

// Why the service is missing, as the bus tells: pinging its well-known name
// fails with the bus's error (no such service, no owner, ...).
QCoro::Task<> explainMissingService(EdsRegistryResult& result, std::chrono::milliseconds bound)
{
    // Getting the bus and the Ping each have their own bound, so this explanation can take up to
    // twice `bound`.
    GLibOperation busOp(bound);
    g_bus_get(G_BUS_TYPE_SESSION, busOp.cancellable(), GLibOperation::ready, busOp.callbackData());
    GAsyncResult* busResult = co_await busOp;
    if (!busResult) {
        setTimedOut(result);
        co_return;
    }
    GError* error = nullptr;
    const auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(busResult, &error));
    if (!bus) {
        takeError(result, error);
        co_return;
    }
    GLibOperation pingOp(bound);
    // The Ping gets `bound` as its D-Bus timeout too. Only whether an error comes back matters,
    // for example the bus reporting that no one owns the name.
    g_dbus_connection_call(bus.get(), registryBusName, "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, int(bound.count()), pingOp.cancellable(), GLibOperation::ready,
                           pingOp.callbackData());
    GAsyncResult* pingResult = co_await pingOp;
    if (!pingResult) {
        setTimedOut(result);
        co_return;
    }
    // error is still null here, since a non-null bus means g_bus_get_finish set none.
    GVariant* reply = g_dbus_connection_call_finish(bus.get(), pingResult, &error);
    if (reply)
        g_variant_unref(reply);
    if (error) {
        takeError(result, error);
        co_return;
    }
    // The name answers but lists no calendar: a service this system cannot use.
    takeError(result, g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "the calendar service lists no calendar"));
}

} // namespace

const char* busName()
{
    return registryBusName;
}

QCoro::Task<EdsRegistryResult> open(std::chrono::milliseconds bound)
{
    EdsRegistryResult result;
    // If the bound passes before the registry is made, the result carries a timeout and no
    // registry.
    GLibOperation op(bound);
    e_source_registry_new(op.cancellable(), GLibOperation::ready, op.callbackData());
    GAsyncResult* done = co_await op;
    if (!done) {
        setTimedOut(result);
        co_return result;
    }
    GError* error = nullptr;
    auto registry = GObjectPtr<ESourceRegistry>::adopt(e_source_registry_new_finish(done, &error));
    if (!registry) {
        takeError(result, error);
        co_return result;
    }
    // A registry is made even when no service runs; it then lists nothing.
    if (!isServing(registry.get())) {
        // The result then has no registry, so reachable() is false and the error fields say why.
        // Counting this step, open can wait about three times `bound`.
        co_await explainMissingService(result, bound);
        co_return result;
    }
    result.registry = std::move(registry);
    co_return result;
}

bool isServing(ESourceRegistry* registry)
{
    // A null registry counts as not serving.
    if (!registry)
        return false;
    // Looked up by its fixed identifier: the built-in accessor complains
    // aloud when it is missing.
    const auto builtin = GObjectPtr<ESource>::adopt(e_source_registry_ref_source(registry, "system-calendar"));
    // The new reference is released at once; only whether the source exists matters.
    return bool(builtin);
}

QList<GObjectPtr<ESource>> enabledCalendars(ESourceRegistry* registry)
{
    QList<GObjectPtr<ESource>> calendars;
    // Each list element carries a reference, and the returned GObjectPtr values adopt them.
    GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
    for (GList* item = sources; item; item = item->next)
        calendars.append(GObjectPtr<ESource>::adopt(E_SOURCE(item->data))); // the list's reference
    // Only the list cells are freed: the references now belong to the returned pointers, so
    // unreffing here would leave them dangling.
    g_list_free(sources);
    return calendars;
}

QStringList identityAddresses(ESourceRegistry* registry)
{
    QStringList addresses;
    GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_MAIL_IDENTITY);
    for (GList* item = sources; item; item = item->next) {
        auto* identity = static_cast<ESourceMailIdentity*>(
            e_source_get_extension(E_SOURCE(item->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
        // An identity without an address still contributes its aliases.
        if (const gchar* address = e_source_mail_identity_get_address(identity))
            addresses.append(EdsRawEventReader::normalizedAddress(QString::fromUtf8(address)));
        if (GHashTable* aliases = e_source_mail_identity_get_aliases_as_hash_table(identity)) {
            GHashTableIter iter;
            gpointer key = nullptr;
            g_hash_table_iter_init(&iter, aliases);
            while (g_hash_table_iter_next(&iter, &key, nullptr))
                addresses.append(EdsRawEventReader::normalizedAddress(QString::fromUtf8(static_cast<const char*>(key))));
            // The alias table is a new reference here, dropped once its keys have been copied.
            g_hash_table_unref(aliases);
        }
    }
    // Unlike enabledCalendars, the sources' references are dropped here, since only strings are
    // kept.
    g_list_free_full(sources, g_object_unref);
    // An address that normalises to nothing, such as " mailto: ", is removed. removeDuplicates
    // keeps the first occurrence, so an address listed both as a primary address and as an alias
    // appears once.
    addresses.removeAll(QString());
    addresses.removeDuplicates();
    return addresses;
}

QString uid(ESource* source)
{
    return QString::fromUtf8(e_source_get_uid(source));
}

QString displayName(ESource* source)
{
    return QString::fromUtf8(e_source_get_display_name(source));
}

} // namespace EdsRegistry
