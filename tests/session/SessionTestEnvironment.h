#pragma once
// What the session tests share: the system's preferred language for a
// first launch, and the UI language put back after each test.
#include "foundation/L10n.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

// Loading a session sets the UI language of every lookup; tests put the
// process's "zh-Hans" back.
class SessionTest : public ::testing::Test {
protected:
    void TearDown() override { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
    ScopedEnv language{"LANGUAGE", "ko_KR"};
};
