/*
 * Wraps the model store's locale check and normalisation so that the session converts between its
 * own identifiers and model keys in one place. fromModelKey rebuilds a cased spelling from the
 * normalised key. fromModelKeys and validOnly filter lists while keeping their order, and
 * sameModel compares two identifiers by key.
 */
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

QString fromModelKey(const QString& key)
{
    // Normalising first means any valid spelling is accepted, not only a stored key; an invalid
    // one gives the empty key and stops here.
    const QString normalized = modelKey(key);
    if (normalized.isEmpty())
        return {};
    QStringList parts = normalized.split(QLatin1Char('_'));
    // Index 0, the language, keeps the store's case. A later part of four letters is taken as a
    // script and title-cased; a part of any other length is upper-cased as a region. For example,
    // "zh_hans_cn" gives "zh", "Hans" and "CN".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString& part = parts[i];
        if (part.size() == 4)
            part = part.left(1).toUpper() + part.mid(1);
        else
            part = part.toUpper();
    }
    return parts.join(QLatin1Char('_'));
}

QStringList fromModelKeys(const QStringList& keys)
{
    QStringList identifiers;
    for (const QString& key : keys) {
        const QString identifier = fromModelKey(key);
        // Two spellings of one locale give the same identifier, so the contains check keeps the
        // first one and drops the rest.
        if (!identifier.isEmpty() && !identifiers.contains(identifier))
            identifiers.append(identifier);
    }
    return identifiers;
}

bool sameModel(const QString& a, const QString& b)
{
    const QString key = modelKey(a);
    // Two invalid identifiers both give empty keys, so the empty check stops them from counting as
    // the same model.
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
