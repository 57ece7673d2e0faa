/*
 * Checks that locale model keys, with either separator and in any case, map back to identifiers
 * with the script titlecased and the region uppercased, and that keys of another shape give an
 * empty string. It also checks that a list of keys becomes unique identifiers in first-seen order.
 */
#include "session/preferences/LocaleIdentifier.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleIdentifierTest, ModelKeysTurnBackIntoIdentifiers)
{
    const struct {
        const char* key;
        const char* identifier;
    } cases[] = {
        {"en_us", "en_US"},
        {"en-US", "en_US"},
        {"ja", "ja"},
        {"zh_hans_cn", "zh_Hans_CN"},
        {"zh-hant", "zh_Hant"},
        {"es_419", "es_419"},
        {"EN_us", "en_US"},
        {"", ""},
        {"en_us/../x", ""},
        {"english", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleIdentifier::fromModelKey(QString::fromLatin1(c.key)), QString::fromLatin1(c.identifier))
            << c.key;
        // Rejected keys have no identifier to compare with, so sameModel is checked only on rows
        // whose expected identifier is non-empty.
        if (*c.identifier)
            EXPECT_TRUE(LocaleIdentifier::sameModel(QString::fromLatin1(c.key), QString::fromLatin1(c.identifier)));
    }
}

TEST(LocaleIdentifierTest, AModelStoresListTurnsIntoIdentifiersOnceEachInOrder)
{
    // "english" is dropped, and both en_us and en-US give en_US, which is kept once at its first
    // position.
    EXPECT_EQ(LocaleIdentifier::fromModelKeys({QStringLiteral("ja_jp"), QStringLiteral("english"),
                                               QStringLiteral("en_us"), QStringLiteral("en-US")}),
              (QStringList{QStringLiteral("ja_JP"), QStringLiteral("en_US")}));
    EXPECT_TRUE(LocaleIdentifier::fromModelKeys({}).isEmpty());
}

} // namespace
