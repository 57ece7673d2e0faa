// The pure pieces of signing in: verification-code digits, the callback URL,
// the one-time values, the error texts and the device label.
#include "platform/SettingsStore.h"
#include "session/signin/AppleSignIn.h"
#include "session/signin/AuthCallbackUrl.h"
#include "session/signin/AuthErrorText.h"
#include "session/signin/DeviceLabel.h"
#include "session/signin/SignInRandom.h"
#include "session/signin/VerificationCode.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(VerificationCode, KeepsDecimalDigitsAsAsciiAndDropsOtherNumbers)
{
    const struct {
        const char* typed;
        const char* digits;
    } cases[] = {
        {"123456", "123456"},
        {" 12 34-56 ", "123456"},
        {"１２３４５６", "123456"},         // full-width digits
        {"12①３", "123"},                   // circled number dropped
        {"1½2", "12"},                      // vulgar fraction dropped
        {"一二三456", "456"},               // CJK numerals dropped
        {"4²5", "45"},                      // superscript dropped
        {"٣7", "7"},                        // Arabic-Indic digit: not ASCII after NFKC
        {"𝟗8", "98"},                       // mathematical bold digit: NFKC gives "9"
        {"abc", ""},
    };
    // The cases pin the rule. Full-width and mathematical bold digits come out as ASCII. Numbers
    // that are not plain decimal digits (circled, fraction, superscript, CJK numerals) are
    // dropped, and so are Arabic-Indic digits.
    for (const auto& c : cases)
        EXPECT_EQ(VerificationCode::digits(QString::fromUtf8(c.typed)), QString::fromUtf8(c.digits)) << c.typed;
}

TEST(AuthCallbackUrl, AcceptsOnlyTheSignedInLinkAndTakesTheFirstOfRepeatedItems)
{
    // The repeated code keeps its first value c1. A bare item without "=" is present with an empty
    // value.
    const auto items = AuthCallbackUrl::items(QUrl(QStringLiteral("vantorel://signed-in?state=a&code=c1&code=c2&empty")));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->value(QStringLiteral("state")), QStringLiteral("a"));
    EXPECT_EQ(items->value(QStringLiteral("code")), QStringLiteral("c1"));
    EXPECT_TRUE(items->contains(QStringLiteral("empty")));
    EXPECT_EQ(items->value(QStringLiteral("empty")), QString());

    // Rejected: no query, another host, another scheme, and the form without "//", which parses
    // with no host.
    for (const char* rejected : {"vantorel://signed-in", "vantorel://other?state=a", "https://signed-in?state=a",
                                 "vantorel:signed-in?state=a"})
        EXPECT_FALSE(AuthCallbackUrl::items(QUrl(QString::fromLatin1(rejected)))) << rejected;
}

// A byte source that always reports failure, used to show that the generators then return nullopt.
bool failingSource(unsigned char*, std::size_t)
{
    return false;
}

TEST(SignInRandom, StatesAreFreshUrlSafeAndNoneWithoutRandomBytes)
{
    // 22 URL-safe characters with no padding is the unpadded Base64 length of 16 bytes: ceil(128 /
    // 6) = 22.
    const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const std::optional<QString> state = SignInRandom::state();
        ASSERT_TRUE(state);
        EXPECT_TRUE(form.match(*state).hasMatch()) << qPrintable(*state);
        seen.insert(*state);
    }
    // All 50 draws must be distinct.
    EXPECT_EQ(seen.size(), 50);
    const std::optional<QString> nonce = AppleSignIn::randomNonce();
    ASSERT_TRUE(nonce);
    EXPECT_TRUE(form.match(*nonce).hasMatch());
    // Native sign-in reports unavailable here, so appleNative would be false.
    EXPECT_FALSE(AppleSignIn::isAvailable());

    // "+" and "/" of standard Base64 become "-" and "_"; no padding.
    EXPECT_EQ(SignInRandom::urlSafeBase64(QByteArray::fromHex("fbff00fbff00fbff00fbff00fbff00fb")),
              QStringLiteral("-_8A-_8A-_8A-_8A-_8A-w"));

    // With the failing source both generators return nullopt. Passing nullptr restores the default
    // source, so later draws succeed again.
    SignInRandom::setByteSourceForTesting(failingSource);
    EXPECT_FALSE(SignInRandom::state());
    EXPECT_FALSE(AppleSignIn::randomNonce());
    SignInRandom::setByteSourceForTesting(nullptr);
    EXPECT_TRUE(SignInRandom::state());
}

TEST(SignInRandom, ConstantTimeEqualsComparesWholeTexts)
{
    // Texts of different lengths, or with one side empty, are unequal; two empty texts are equal.
    EXPECT_TRUE(SignInRandom::constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(SignInRandom::constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_FALSE(SignInRandom::constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abcd")));
    EXPECT_FALSE(SignInRandom::constantTimeEquals(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(SignInRandom::constantTimeEquals(QString(), QString()));
}

TEST(AuthErrorText, EveryServiceCodeHasItsText)
{
    const struct {
        const char* code;
        std::optional<const char*> text;
    } cases[] = {
        {"invalid_email", "邮箱格式不对"},
        {"invalid_code", "验证码不对"},
        {"code_expired", "验证码已过期，重新发一个"},
        {"too_many_attempts", "试错次数太多，重新发一个验证码"},
        {"rate_limited", "操作太频繁，稍等一下再试"},
        {"registration_limited", "今天从这个网络注册的账号太多了，明天再试"},
        {"email_unavailable", "邮件服务暂不可用，稍后再试"},
        {"email_send_failed", "验证码邮件发送失败，稍后再试"},
        {"email_required", "这个账号没有可用的邮箱，换个方式登录"},
        {"invalid_token", "登录凭证无效，重试一次"},
        {"code_used", "登录凭证无效，重试一次"},
        {"unauthorized", "登录已过期，请重新登录"},
        {"apple_user_cancelled_authorize", ""},
        {"cancelled", ""},
        {"Invalid_Code", std::nullopt}, // exact comparison
        {"HTTP 500", std::nullopt},
    };
    for (const auto& c : cases) {
        // Codes compare exactly, so a case change gives nullopt. The two cancel codes map to an
        // empty text.
        const std::optional<QString> text = AuthErrorText::forCode(QString::fromUtf8(c.code));
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.code;
        if (text)
            EXPECT_EQ(*text, QString::fromUtf8(*c.text)) << c.code;
    }
    EXPECT_EQ(AuthErrorText::orFailure(QStringLiteral("HTTP 404")), QStringLiteral("失败：HTTP 404"));
    // orFailure adds the failure prefix to anything without a known text, and passes an empty
    // known text through unchanged.
    EXPECT_EQ(AuthErrorText::orFailure(QStringLiteral("cancelled")), QString());
}

TEST(DeviceLabel, NamesTheInstallationAndKeepsItsIdentifier)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    // installID starts empty, so the first call must generate one.
    settings.setValue(QStringLiteral("installID"), QString());

    const QString id = DeviceLabel::installID(settings);
    // The generated ID has uppercase UUID form, is stored back into settings and is returned
    // unchanged on the next call.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(id)
                    .hasMatch())
        << qPrintable(id);
    EXPECT_EQ(settings.string(QStringLiteral("installID")), id);
    EXPECT_EQ(DeviceLabel::installID(settings), id) << "never rotated";
    // The label is "Linux-" plus the first 8 characters of the stored ID, taken as is: abcdefghijk
    // gives abcdefgh even though it is not a UUID.
    EXPECT_EQ(DeviceLabel::forInstallation(settings), QStringLiteral("Linux-") + id.left(8));

    settings.setValue(QStringLiteral("installID"), QStringLiteral("abcdefghijk"));
    EXPECT_EQ(DeviceLabel::forInstallation(settings), QStringLiteral("Linux-abcdefgh"));
}

} // namespace
