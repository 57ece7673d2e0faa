/*
 * Points HOME and the XDG base directories at a fresh temporary directory for the life of one
 * object and creates the usual subfolders beneath it. Afterwards it restores each variable,
 * leaving unset the ones that were unset before. SettingsStore's standard location is reset after
 * both switches so that it follows the current environment.
 */
#include "support/TempHome.h"

#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
}

TempHome::TempHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/vantorel-home-XXXXXX"))
{
    // Remembers unset variables as nullopt, so the destructor can unset them rather than leave
    // them empty.
    for (const char* name : kVariables) {
        if (qEnvironmentVariableIsSet(name))
            m_saved[name] = qgetenv(name);
        else
            m_saved[name] = std::nullopt;
    }
    QDir root(m_dir.path());
    for (const char* sub : {".config", ".local/share", ".cache", ".local/state", "Documents", "run"})
        root.mkpath(QString::fromLatin1(sub));
    // Only the owner may use the runtime folder, the mode the XDG base directory rules require for
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.local/state")));
    // Resets after the variables change, so SettingsStore's standard location is worked out again
    // from the new home.
    SettingsStore::resetStandardForTesting();
}

TempHome::~TempHome()
{
    // The directory itself is removed afterwards, when m_dir is destroyed.
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    SettingsStore::resetStandardForTesting();
}

QString TempHome::home() const { return m_dir.path(); }
QString TempHome::configHome() const { return m_dir.path() + QStringLiteral("/.config"); }
QString TempHome::dataHome() const { return m_dir.path() + QStringLiteral("/.local/share"); }
QString TempHome::documents() const { return m_dir.path() + QStringLiteral("/Documents"); }
QString TempHome::runtimeDir() const { return m_dir.path() + QStringLiteral("/run"); }
