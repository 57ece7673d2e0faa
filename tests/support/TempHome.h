#pragma once
// Points HOME and the XDG config, data, cache and state folders at a fresh
// temporary directory for its lifetime, and restores them afterwards.
// Use it as a member of a fixture (or derive from TempHomeTest).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString home() const;        // $HOME
    QString configHome() const;  // $XDG_CONFIG_HOME
    QString dataHome() const;    // $XDG_DATA_HOME
    QString documents() const;   // $HOME/Documents (created)
    QString runtimeDir() const;  // a private 0700 folder, not exported

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

class TempHomeTest : public ::testing::Test {
protected:
    TempHome tempHome;
};
