#include "session/preferences/LocaleIdentifier.h"

#include "foundation/Log.h"
#include "pipeline/speech/ModelStore.h"

namespace LocaleIdentifier {

bool isValid(const QString& identifier)
{
    return ModelStore::isValidLocale(identifier);
}

QString modelKey(const QString& identifier)
{
    return ModelStore::normalizedLocale(identifier);
}

bool sameModel(const QString& a, const QString& b)
{
    const QString key = modelKey(a);
    return !key.isEmpty() && key == modelKey(b);
}

QStringList validOnly(const QStringList& identifiers, const QString& source)
{
    QStringList valid;
    for (const QString& identifier : identifiers) {
        if (isValid(identifier))
            valid.append(identifier);
        else
            qCWarning(lcTranscribe) << "ignoring invalid locale identifier in setting" << source << ":" << identifier;
    }
    return valid;
}

} // namespace LocaleIdentifier
