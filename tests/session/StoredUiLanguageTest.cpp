/*
 * Checks applyStoredUiLanguage. A non-empty string stored under "uiLanguage" becomes the current
 * UI language. A missing, non-string or empty value leaves the choice to the system, which here is
 * forced to ko_KR through LANGUAGE and is expected as "ko".
 */
#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "session/StoredUiLanguage.h"
#include "support/TempHome.h"

#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

class StoredUiLanguageTest : public TempHomeTest {
protected:
    void TearDown() override { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};

TEST_F(StoredUiLanguageTest, StoredChoiceWinsAndNoChoiceFollowsTheSystem)
{
    // LANGUAGE is saved first and restored at the end, or unset if it was not set before.
    const QByteArray saved = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "ko_KR");
    struct Case {
        const char* name;
        QJsonValue stored; // undefined: nothing stored
        QString expected;
    };
    const Case cases[] = {
        {"stored code", QStringLiteral("ja"), "ja"},
        {"nothing stored", QJsonValue(QJsonValue::Undefined), "ko"},
        {"not a string", 3, "ko"},
        {"empty string", QString(""), "ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore& store = SettingsStore::standard();
        // The key is cleared on every case, so a value stored by an earlier case cannot carry
        // over.
        store.remove(QStringLiteral("uiLanguage"));
        if (!c.stored.isUndefined())
            store.setValue(QStringLiteral("uiLanguage"), c.stored);
        applyStoredUiLanguage();
        EXPECT_EQ(L10n::currentUiLanguage(), c.expected);
    }
    if (saved.isNull())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", saved);
}

} // namespace
