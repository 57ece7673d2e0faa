/*
 * Builds this installation's device label from an identifier that is made on first use and kept in
 * the settings store, so every later call, in this run or the next, gives the same label.
 */
#include "session/signin/DeviceLabel.h"

#include "platform/SettingsStore.h"

#include <QUuid>

namespace DeviceLabel {

QString installID(SettingsStore& settings)
{
    const QString key = QStringLiteral("installID");
    const QString stored = settings.string(key).value_or(QString());
    // An empty stored text counts as absent, so a blank setting is overwritten with a new
    // identifier.
    if (!stored.isEmpty())
        return stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    settings.setValue(key, fresh);
    return fresh;
}

QString forInstallation(SettingsStore& settings)
{
    return QStringLiteral("Linux-") + installID(settings).left(8);
}

} // namespace DeviceLabel
