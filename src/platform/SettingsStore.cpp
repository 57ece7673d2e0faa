/*
 * Keeps all settings as one in-memory JSON object behind a read-write lock. The constructor loads
 * the file once; reads copy values out under the read lock, and each change rewrites the whole
 * file under the write lock. Load bounds oversize values and moves unparsable files aside.
 * persistLocked refuses to write over a file that could be neither read nor moved, and keeps an
 * oversize original beside the store before replacing it. The process-wide instance is created
 * lazily under its own mutex.
 */
#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

QMutex g_standardMutex;
std::unique_ptr<SettingsStore> g_standard;
QMutex g_hookMutex;
std::function<bool()> g_beforeReplaceHook;

// "<path><kind><time>", with "-<n>" when that name is taken.
QString freeBackupPath(const QString& path, const QString& kind)
{
    // The name carries UTC time to the millisecond; when it is taken, "-1", "-2" and so on are
    // appended until a free name is found, so no earlier backup is overwritten.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    QString backup = path + kind + stamp;
    for (int n = 1; QFileInfo::exists(backup); ++n)
        backup = path + kind + stamp + QLatin1Char('-') + QString::number(n);
    return backup;
}

// The size of `value` against SettingsStore::maxStringUnits (see there),
// counted no further than past `limit`.
qsizetype sizeWithin(const QJsonValue& value, qsizetype limit)
{
    // Worked example: ["ab","c"] costs 1+2 plus 1+1, so 5; {"k":"ab"} costs 1 for the entry, 1 for
    // the key and 2 for the string, so 4; numbers, Booleans and null cost nothing.
    qsizetype size = 0;
    if (value.isString()) {
        size = value.toString().size();
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // The walk stops once size passes limit and each child gets only what is left, so a huge
        // nested value is not read to its end; the result then only shows that limit was exceeded.
        for (auto it = array.begin(); it != array.end() && size <= limit; ++it)
            size += 1 + sizeWithin(*it, limit - size);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end() && size <= limit; ++it)
            size += 1 + it.key().size() + sizeWithin(it.value(), limit - size);
    }
    return size;
}

// `value` within `budget`: a string cut after a whole character; of an
// array or an object, the leading entries that fit whole.
QJsonValue bounded(const QJsonValue& value, qsizetype budget)
{
    if (value.isString())
        return SettingsStore::cutAtCharacter(value.toString(), budget);
    if (value.isArray()) {
        QJsonArray kept;
        for (const QJsonValue entry : value.toArray()) {
            // Each entry is measured against the budget still left, and the first one that does
            // not fit whole ends the list, so later smaller entries are dropped too and order is
            // kept.
            const qsizetype cost = 1 + sizeWithin(entry, budget);
            if (cost > budget)
                break;
            budget -= cost;
            kept.append(entry);
        }
        return kept;
    }
    if (value.isObject()) {
        QJsonObject kept;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const qsizetype cost = 1 + it.key().size() + sizeWithin(it.value(), budget);
            if (cost > budget)
                break;
            budget -= cost;
            kept.insert(it.key(), it.value());
        }
        return kept;
    }
    return value;
}

// What the log says of a value: its length, or its number of entries.
QString extentOf(const QJsonValue& value)
{
    if (value.isString())
        return QStringLiteral("%1 characters").arg(value.toString().size());
    if (value.isArray())
        return QStringLiteral("%1 entries").arg(value.toArray().size());
    return QStringLiteral("%1 entries").arg(value.toObject().size());
}

} // namespace

QString SettingsStore::cutAtCharacter(const QString& text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    if (maxUnits < 1)
        return {};
    // Whether a character ends before unit `maxUnits` depends on the code
    // point that starts there (a combining mark, a skin tone), which takes at
    // most two units; nothing after it matters.
    const QString head = text.left(maxUnits + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(maxUnits);
    // Example: "ab" then e plus a combining accent, with maxUnits 3. Position 3 lies between e and
    // the accent, which is not a boundary, so the previous boundary 2 is used and "ab" is
    // returned.
    const qsizetype end = finder.isAtBoundary() ? maxUnits : finder.toPreviousBoundary();
    return head.left(std::max<qsizetype>(end, 0));
}

SettingsStore::SettingsStore(QString filePath)
    : m_path(std::move(filePath))
{
    // The file is read only here; later changes to it on disk are not seen by this instance.
    load();
}

QString SettingsStore::configDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, falling back to .config in the home
    // folder.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vantorel");
}

SettingsStore& SettingsStore::standard()
{
    // The mutex makes the first creation, including its load of the file, happen once even when
    // threads race to it.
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
    // A missing file is not an error: the store starts empty and the first write creates the file.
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
        // Values are taken whole and bounded in place afterwards; m_cutOnLoad records that memory
        // now holds less than the file.
        m_values = doc.object();
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            const QJsonValue value = *it;
            // The capped count is checked first, so a cut copy is built and logged only for values
            // over maxStringUnits.
            if (sizeWithin(value, maxStringUnits) <= maxStringUnits)
                continue;
            const QJsonValue kept = bounded(value, maxStringUnits);
            qWarning("settings: %s holds %s, more than %lld units; kept %s", qPrintable(it.key()),
                     qPrintable(extentOf(value)), qlonglong(maxStringUnits), qPrintable(extentOf(kept)));
            *it = kept;
            m_cutOnLoad = true;
        }
        return;
    }
    // Never overwrite what the user had: keep it beside the store and start empty.
    const QString backup = freeBackupPath(m_path, QStringLiteral(".corrupt-"));
    // Renaming keeps the user's bytes under a new name and frees the settings name, so the next
    // write creates a fresh file.
    if (QFile::rename(m_path, backup)) {
        m_corruptBackup = backup;
        qWarning("settings: %s is not a JSON object; moved it to %s", qPrintable(m_path), qPrintable(backup));
    } else {
        m_keepFile = true;
        qWarning("settings: %s is not a JSON object and could not be moved aside; changes will not be saved",
                 qPrintable(m_path));
    }
}

bool SettingsStore::keepOversizeOriginalLocked()
{
    const QString backup = freeBackupPath(m_path, QStringLiteral(".oversize-"));
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(backup);
    // A second name for the same file costs nothing however large it is; the
    // write below then gives the settings name a new file. A file system
    // without hard links gets a copy.
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(m_path, backup)) {
        qWarning("settings: %s holds a value longer than we keep and could not be kept aside; changes will not be "
                 "saved",
                 qPrintable(m_path));
        m_keepFile = true;
        return false;
    }
    m_oversizeBackup = backup;
    qWarning("settings: %s held a value longer than we keep; the file as it was is kept as %s", qPrintable(m_path),
             qPrintable(backup));
    return true;
}

bool SettingsStore::persistLocked()
{
    if (m_keepFile)
        return false;
    // The oversize original is kept once, before the first write that would replace it; later
    // writes see m_oversizeBackup set and skip this, and a file gone from disk needs no keeping.
    if (m_cutOnLoad && m_oversizeBackup.isEmpty() && QFileInfo::exists(m_path) && !keepOversizeOriginalLocked())
        return false;
    const QFileInfo info(m_path);
    const QString dir = info.absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    // The folder is restricted to its owner (mode 0700) on every write, not only when it is
    // created.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::function<bool()> hook;
    {
        QMutexLocker locker(&g_hookMutex);
        // The hook is copied under its own mutex and run by AtomicFile outside that mutex, so a
        // test may swap it while a write runs.
        hook = g_beforeReplaceHook;
    }
    const QByteArray data = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    // On failure the new value stays in m_values, so reads see it although the file does not hold
    // it.
    if (!AtomicFile::write(m_path, data, AtomicFile::privateMode, AtomicFile::Existing::Replace, hook)) {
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
    // One non-string element rejects the whole list rather than being skipped.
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
    // An undefined value, such as value() returns for an absent key, removes the key instead of
    // storing it.
    if (value.isUndefined())
        return remove(key);
    QWriteLocker locker(&m_lock);
    m_values.insert(key, value);
    return persistLocked();
}

bool SettingsStore::remove(const QString& key)
{
    QWriteLocker locker(&m_lock);
    // Removing an absent key succeeds without touching the file, even when m_keepFile would make a
    // write fail.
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

QString SettingsStore::oversizeBackupPath() const
{
    QReadLocker locker(&m_lock);
    return m_oversizeBackup;
}
