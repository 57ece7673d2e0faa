/*
 * Decodes a found item's bytes as UTF-8; gives empty text when nothing was found or any sequence
 * is invalid.
 */
#include "platform/SecretStore.h"

#include <QStringDecoder>

QString SecretStore::Lookup::text() const
{
    if (!found())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(secret);
    return utf8.hasError() ? QString() : decoded;
}
