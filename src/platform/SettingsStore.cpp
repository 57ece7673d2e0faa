#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QStandardPaths>
#include <QtGlobal>

#include <memory>

namespace {

QMutex g_standardMutex;
std::unique_ptr<SettingsStore> g_standard;
QMutex g_hookMutex;
std::function<bool()> g_beforeReplaceHook;

} // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_path(std::move(filePath))
{
    load();
}

QString SettingsStore::configDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vantorel");
}

SettingsStore& SettingsStore::standard()
{
    QMutexLocker locker(&g_standardMutex);
    if (!g_standard)
        g_standard = std::make_unique<SettingsStore>(configDir() + QStringLiteral("/settings.json"));
    return *g_standard;
}

void SettingsStore::resetStandardForTesting()
{
    QMutexLocker locker(&g_standardMutex);
    g_standard.reset();
}

void SettingsStore::setBeforeReplaceHookForTesting(std::function<bool()> hook)
{
    QMutexLocker locker(&g_hookMutex);
    g_beforeReplaceHook = std::move(hook);
}

void SettingsStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // What it holds is unknown: keep it rather than replace it with our empty state.
        m_keepFile = true;
        qWarning("settings: cannot read %s: %s; changes will not be saved", qPrintable(m_path),
                 qPrintable(file.errorString()));
        return;
    }
    const QByteArray data = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        m_values = doc.object();
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (!it->isString())
                continue;
            const QString text = it->toString();
            if (text.size() <= maxStringUnits)
                continue;
            qWarning("settings: %s holds %lld characters; cut to the first %lld", qPrintable(it.key()),
                     qlonglong(text.size()), qlonglong(maxStringUnits));
            *it = text.left(maxStringUnits);
        }
        return;
    }
    // Never overwrite what the user had: keep it beside the store and start empty.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    QString backup = m_path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(backup); ++n)
        backup = m_path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(m_path, backup)) {
        m_corruptBackup = backup;
        qWarning("settings: %s is not a JSON object; moved it to %s", qPrintable(m_path), qPrintable(backup));
    } else {
        m_keepFile = true;
        qWarning("settings: %s is not a JSON object and could not be moved aside; changes will not be saved",
                 qPrintable(m_path));
    }
}

bool SettingsStore::persistLocked()
{
    if (m_keepFile)
        return false;
    const QFileInfo info(m_path);
    const QString dir = info.absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::function<bool()> hook;
    {
        QMutexLocker locker(&g_hookMutex);
        hook = g_beforeReplaceHook;
    }
    const QByteArray data = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    if (!AtomicFile::writePrivate(m_path, data, AtomicFile::Existing::Replace, hook)) {
        qWarning("settings: could not write %s", qPrintable(m_path));
        return false;
    }
    return true;
}

bool SettingsStore::contains(const QString& key) const
{
    QReadLocker locker(&m_lock);
    return m_values.contains(key);
}

QJsonValue SettingsStore::value(const QString& key) const
{
    QReadLocker locker(&m_lock);
    return m_values.value(key);
}

std::optional<QString> SettingsStore::string(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> SettingsStore::boolean(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> SettingsStore::number(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<QJsonArray> SettingsStore::array(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

std::optional<QJsonObject> SettingsStore::object(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QStringList> SettingsStore::stringList(const QString& key) const
{
    const auto list = array(key);
    if (!list)
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : *list) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

QJsonObject SettingsStore::snapshot() const
{
    QReadLocker locker(&m_lock);
    return m_values;
}

bool SettingsStore::setValue(const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        return remove(key);
    QWriteLocker locker(&m_lock);
    m_values.insert(key, value);
    return persistLocked();
}

bool SettingsStore::remove(const QString& key)
{
    QWriteLocker locker(&m_lock);
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    return persistLocked();
}

QString SettingsStore::corruptBackupPath() const
{
    QReadLocker locker(&m_lock);
    return m_corruptBackup;
}
