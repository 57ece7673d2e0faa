/*
 * Passes the stored "uiLanguage" string to L10n, or an empty QString when none is stored.
 */
#include "session/StoredUiLanguage.h"

#include "foundation/L10n.h"
#include "platform/SettingsStore.h"

void applyStoredUiLanguage(SettingsStore& store)
{
    L10n::setUiLanguage(store.string(QStringLiteral("uiLanguage")).value_or(QString()));
}

void applyStoredUiLanguage()
{
    applyStoredUiLanguage(SettingsStore::standard());
}
