#include "platform/LibsecretStore.h"

#include <QLoggingCategory>

#include <libsecret/secret.h>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcSecrets, "vantorel.secrets")

const SecretSchema* schema()
{
    // DONT_MATCH_NAME: items are identified by service and account alone, so
    // an item made with secret-tool under the same pair is found too.
    static const SecretSchema s = {
        "com.vantorel.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct GObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct GHashTableUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct SecretValueUnref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, GHashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Owns the items of a search result.
class ItemList {
public:
    explicit ItemList(GList* items)
        : m_items(items)
    {
    }
    ~ItemList() { g_list_free_full(m_items, g_object_unref); }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    GList* get() const { return m_items; }

private:
    GList* m_items;
};

AttributesPtr attributesFor(const SecretKey& key)
{
    const QByteArray service = key.service.toUtf8();
    const QByteArray account = key.account.toUtf8();
    return AttributesPtr(secret_attributes_build(schema(), "service", service.constData(), "account",
                                                 account.constData(), nullptr));
}

QString takeMessage(GError* raw)
{
    ErrorPtr error(raw);
    return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

// libsecret keeps one shared service object (and its session with the daemon)
// for the whole process. After the daemon went away or was replaced, that
// object only yields errors, so it is dropped on every failure and the next
// call connects afresh.
QString failed(const char* what, GError* raw)
{
    const QString message = takeMessage(raw);
    secret_service_disconnect();
    qCWarning(lcSecrets, "%s: %s", what, qPrintable(message));
    return message;
}

ServicePtr connectService(QString* detail)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        *detail = failed("Secret Service not reachable", error);
    return ServicePtr(service);
}

// Every item under the key, locked or not; never prompts. Null when the
// Secret Service could not be asked.
std::unique_ptr<ItemList> itemsUnder(const SecretKey& key, QString* detail)
{
    const ServicePtr service = connectService(detail);
    if (!service)
        return nullptr;
    GError* error = nullptr;
    const AttributesPtr attributes = attributesFor(key);
    GList* items = secret_service_search_sync(
        service.get(), schema(), attributes.get(),
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    if (error) {
        g_list_free_full(items, g_object_unref);
        *detail = failed("keyring search failed", error);
        return nullptr;
    }
    return std::make_unique<ItemList>(items);
}

} // namespace

SecretStore& SecretStore::system()
{
    static LibsecretStore store;
    return store;
}

SecretStore::Lookup LibsecretStore::lookup(const SecretKey& key)
{
    Lookup result;
    const auto items = itemsUnder(key, &result.detail);
    if (!items)
        return result;
    bool sawLocked = false;
    for (GList* node = items->get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            sawLocked = true;
            continue;
        }
        const ValuePtr value(secret_item_get_secret(item));
        if (!value) {
            sawLocked = true; // listed but its secret could not be loaded
            continue;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        result.status = Status::Ok;
        result.secret = QByteArray(bytes, qsizetype(length));
        result.detail.clear();
        return result;
    }
    if (sawLocked) {
        result.status = Status::Unavailable;
        result.detail = QStringLiteral("the keyring holding the item is locked");
        return result;
    }
    result.status = Status::NoItem;
    return result;
}

SecretStore::Outcome LibsecretStore::store(const SecretKey& key, const QString& label, const QByteArray& secret)
{
    Outcome outcome;
    const ServicePtr service = connectService(&outcome.detail);
    if (!service)
        return outcome;
    const AttributesPtr attributes = attributesFor(key);
    const ValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));
    GError* error = nullptr;
    // The Secret Service replaces an item with the same attributes in the
    // target collection instead of adding a second one.
    const gboolean stored = secret_service_store_sync(service.get(), schema(), attributes.get(),
                                                      SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                                      value.get(), nullptr, &error);
    if (!stored) {
        outcome.detail = failed("keyring store failed", error);
        return outcome;
    }
    // That replacement only reaches items of this schema in the default
    // collection. Other items under the key (made by another client, or kept
    // in another collection) would still be found by a lookup: remove those
    // holding anything else. Locked ones are passed over, as lookups do.
    const auto items = itemsUnder(key, &outcome.detail);
    if (!items)
        return outcome;
    for (GList* node = items->get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            continue;
        const ValuePtr held(secret_item_get_secret(item));
        gsize length = 0;
        const gchar* bytes = held ? secret_value_get(held.get(), &length) : nullptr;
        if (bytes && QByteArray::fromRawData(bytes, qsizetype(length)) == secret)
            continue;
        if (!secret_item_delete_sync(item, nullptr, &error)) {
            outcome.detail = failed("keyring delete of an older item failed", error);
            return outcome;
        }
    }
    outcome.status = Status::Ok;
    outcome.detail.clear();
    return outcome;
}

SecretStore::Outcome LibsecretStore::clear(const SecretKey& key)
{
    Outcome outcome;
    const auto items = itemsUnder(key, &outcome.detail);
    if (!items)
        return outcome;
    bool allGone = true;
    for (GList* node = items->get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            allGone = false;
            outcome.detail = QStringLiteral("the keyring holding the item is locked");
            continue;
        }
        GError* error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error)) {
            allGone = false;
            outcome.detail = failed("keyring delete failed", error);
        }
    }
    if (allGone) {
        outcome.status = Status::Ok;
        outcome.detail.clear();
    }
    return outcome;
}
