/*
 * Only automatic styles change; notch and floating pass through.
 */
#include "BrimwellKit/BrimwellStyle.h"

BrimwellStyle BrimwellStyle::resolved(bool screenHasNotch) const
{
    if (m_kind != Kind::Auto)
        return *this;
    return screenHasNotch ? notch(15, 20) : floating(20);
}
