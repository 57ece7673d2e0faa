/*
 * Stores the user's calendar-consent answer as a text under one settings key, in a given store or
 * in the process's standard settings. Each instance emits changed after a write that alters the
 * stored text, so listeners of the shared instance can check access again.
 */
#include "calendar/eds/CalendarConsent.h"

#include "platform/SettingsStore.h"

#include <QJsonValue>

CalendarConsent::CalendarConsent(SettingsStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

CalendarConsent& CalendarConsent::shared()
{
    static CalendarConsent* const instance = new CalendarConsent; // lives as long as the process
    return *instance;
}

SettingsStore& CalendarConsent::store() const
{
    return m_store ? *m_store : SettingsStore::standard();
}

std::optional<QString> CalendarConsent::stored() const
{
    const QJsonValue value = store().value(QString::fromLatin1(key));
    if (value.isUndefined())
        return std::nullopt;
    // Something else than a text is an answer this system does not know.
    return value.isString() ? value.toString() : QString();
}

bool CalendarConsent::setGranted(bool granted)
{
    const QString text = granted ? CalendarConsent::granted() : CalendarConsent::denied();
    const std::optional<QString> before = stored();
    const bool written = store().setValue(QString::fromLatin1(key), text);
    // The comparison uses the text read before the write, so storing the same answer twice emits
    // nothing.
    if (before != text)
        Q_EMIT changed();
    return written;
}
