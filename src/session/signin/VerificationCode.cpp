/*
 * Pulls ASCII digits out of a typed or pasted code, one code point at a time, so characters
 * outside the BMP are judged whole.
 */
#include "session/signin/VerificationCode.h"

#include <QList>


namespace VerificationCode {

QString digits(const QString& typed)
{
    QString out;
    const QList<uint> codePoints = typed.toUcs4();
    for (const uint point : codePoints) {
        const char32_t c = point;
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            continue;
        // For example the full-width digit "１" normalises to the single character "1" and is kept.
        const QString normalised = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
        // A normalised form longer than one character, or one outside '0' to '9', is dropped,
        // which removes digits of other scripts.
        if (normalised.size() == 1 && normalised[0] >= QLatin1Char('0') && normalised[0] <= QLatin1Char('9'))
            out += normalised;
    }
    return out;
}

} // namespace VerificationCode
