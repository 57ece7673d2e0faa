#pragma once
// The digits of an e-mailed verification code as the user typed or pasted it.
#include <QString>

namespace VerificationCode {

// Keeps the decimal digits of `typed` in their order, as ASCII: each character
// is compatibility-normalised (NFKC) and kept only when it is a decimal digit
// whose normalised form is one ASCII digit. So full-width digits count, while
// spaces, hyphens, circled numbers, fractions, superscripts, CJK numerals and
// digits of other scripts are dropped.
QString digits(const QString& typed);

} // namespace VerificationCode
