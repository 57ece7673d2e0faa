/*
 * Works out the folder paths for records: a default under Documents, a fallback under the XDG data
 * folder, and the user's setting with tilde expansion. Each result passes through QDir::cleanPath.
 */
#include "session/preferences/TranscriptFolder.h"

#include "platform/SettingsStore.h"
#include "session/preferences/PreferenceKeys.h"

#include <QDir>
#include <QStandardPaths>

namespace TranscriptFolder {

QString defaultPath()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty Documents location falls back to ~/Documents.
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return QDir::cleanPath(QDir(documents).filePath(QStringLiteral("Vantorel")));
}

QString unsavedPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(data).filePath(QStringLiteral("vantorel/unsaved")));
}

QString resolve(const QString& setting)
{
    // Only "~" and "~/..." expand; "~user/..." stays relative and so gives the default path.
    QString path = setting.trimmed();
    if (path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::home().filePath(path.mid(2));
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return defaultPath();
    return QDir::cleanPath(path);
}

QString path(const SettingsStore& store)
{
    // A missing setting becomes the empty string, which resolve maps to the default folder.
    return resolve(store.string(PreferenceKeys::transcriptDir).value_or(QString()));
}

} // namespace TranscriptFolder
