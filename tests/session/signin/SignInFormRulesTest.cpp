// The sign-in forms' rules: which state and methods show, and when a button or
// Return may send.
#include "session/signin/SignInFormRules.h"
#include "session/signin/VerificationCode.h"

#include <gtest/gtest.h>

namespace {

using namespace SignInFormRules;

TEST(SignInFormRulesTest, TheAccountStateFollowsTokenThenCode)
{
    // A token wins over the flag: with a token the state is signedIn either way. Without one, the
    // flag chooses codeSent or signedOut.
    EXPECT_EQ(accountState(QStringLiteral("tok"), true), AccountState::signedIn);
    EXPECT_EQ(accountState(QStringLiteral("tok"), false), AccountState::signedIn);
    EXPECT_EQ(accountState(QString(), true), AccountState::codeSent);
    EXPECT_EQ(accountState(QString(), false), AccountState::signedOut);
}

TEST(SignInFormRulesTest, TilesAndTheE_mailFormFollowWhatIsOffered)
{
    struct Case {
        const char* what;
        SignInProviders providers;
        bool appleNative;
        bool google, apple, any;
    };
    // appleOffered is true when the service lists that provider or appleNative is set.
    // providerOffered is true when either provider is offered.
    const Case cases[] = {
        {"nothing offered", {false, false}, false, false, false, false},
        {"Google by the service", {true, false}, false, true, false, true},
        {"Apple by the service", {false, true}, false, false, true, true},
        {"Apple natively only", {false, false}, true, false, true, true},
        {"both", {true, true}, false, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(googleOffered(c.providers), c.google) << c.what;
        EXPECT_EQ(appleOffered(c.providers, c.appleNative), c.apple) << c.what;
        EXPECT_EQ(providerOffered(c.providers, c.appleNative), c.any) << c.what;
        // Without a tile to open it, the form is always open.
        EXPECT_EQ(emailFormShown(false, c.any), !c.any) << c.what;
        EXPECT_TRUE(emailFormShown(true, c.any)) << c.what;
    }
}

TEST(SignInFormRulesTest, TheCodeButtonCountsTheDigitsTheRequestSends)
{
    struct Case {
        QString typed;
        int digits;
        bool enabled;
    };
    // The button enables only at exactly six kept digits. 12345Ⅻ counts 5, because the numeral is
    // dropped, and so does ١٢٣٤٥٦, which counts 0.
    const Case cases[] = {
        {QStringLiteral("123456"), 6, true},
        {QStringLiteral("12 34 56"), 6, true},
        {QStringLiteral("123-456"), 6, true},
        {QStringLiteral("12345"), 5, false},
        {QStringLiteral("1234567"), 7, false},
        {QStringLiteral("１２３４５６"), 6, true},  // full-width digits
        {QStringLiteral("Ⅻ½"), 0, false},          // numbers, but no digits the request would send
        {QStringLiteral("12345Ⅻ"), 5, false},
        {QStringLiteral("①②③④⑤⑥"), 0, false},
        {QStringLiteral("١٢٣٤٥٦"), 0, false},       // Arabic-Indic digits are dropped by the request
        {QString(), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codeDigitCount(c.typed), c.digits) << qPrintable(c.typed);
        // The count must match what VerificationCode::digits keeps, so the button and the request
        // never disagree.
        EXPECT_EQ(codeDigitCount(c.typed), VerificationCode::digits(c.typed).size()) << qPrintable(c.typed);
        EXPECT_EQ(mayVerify(c.typed, false), c.enabled) << qPrintable(c.typed);
        EXPECT_FALSE(mayVerify(c.typed, true)) << "never while a request runs: " << qPrintable(c.typed);
    }
}

TEST(SignInFormRulesTest, SendingNeedsAnAtSignAndReturnNeedsAQuietSession)
{
    // Only the @ is checked here, so "@" alone passes. Sending is refused while a request runs,
    // and Return submits only when none runs.
    EXPECT_TRUE(maySendCode(QStringLiteral("ana@example.com"), false));
    EXPECT_TRUE(maySendCode(QStringLiteral("@"), false)) << "the session object checks the rest";
    EXPECT_FALSE(maySendCode(QStringLiteral("ana.example.com"), false));
    EXPECT_FALSE(maySendCode(QStringLiteral("ana@example.com"), true));
    EXPECT_TRUE(returnSubmits(false));
    EXPECT_FALSE(returnSubmits(true));
}

} // namespace
