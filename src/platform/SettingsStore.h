#pragma once
// The user defaults of the whole application: typed values (strings, Booleans,
// numbers, lists, objects) kept in one JSON object in
// $XDG_CONFIG_HOME/vantorel/settings.json, written atomically with mode 0600.
//
// One process-wide instance (standard()) plus instances over any file for tests.
// Every member is safe to call from any thread.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QReadWriteLock>
#include <QString>
#include <functional>
#include <optional>

class SettingsStore {
public:
    // Far beyond what any setting holds (the longest, the glossary, is used up
    // to 4,000 characters): a value larger than this is bounded when the file
    // is read, with a log line, so one runaway value cannot stall the program
    // that reads it. A string counts its UTF-16 units and is cut after a
    // whole character; an array or an object counts one unit for each entry
    // beside its keys' units and its entries' own sizes, and keeps the
    // leading entries that fit whole. The file as it was is kept beside the
    // store (settings.json.oversize-<time>) before the first write replaces
    // it, so nothing the user had is lost.
    static constexpr qsizetype maxStringUnits = 1 << 18;

    // The longest start of `text` of whole characters (grapheme clusters)
    // within `maxUnits` UTF-16 units: no surrogate pair or combining sequence
    // is split, so the text still loads as JSON once written.
    static QString cutAtCharacter(const QString& text, qsizetype maxUnits);

    explicit SettingsStore(QString filePath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/vantorel (~/.config/vantorel when unset), created on demand.
    static QString configDir();
    // The store over configDir()/settings.json, created on first use.
    static SettingsStore& standard();
    // Drops the process-wide instance so the next standard() re-reads the
    // environment; only for tests that point XDG folders at a temporary home.
    static void resetStandardForTesting();

    QString filePath() const { return m_path; }

    bool contains(const QString& key) const;
    // Undefined when absent.
    QJsonValue value(const QString& key) const;
    // Typed reads: none when the key is absent or holds another type.
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QJsonArray> array(const QString& key) const;
    std::optional<QJsonObject> object(const QString& key) const;
    // A list whose every element is a string; none otherwise.
    std::optional<QStringList> stringList(const QString& key) const;
    QJsonObject snapshot() const;

    // Each write persists at once. Returns false (and keeps the value in memory)
    // when the file could not be written; the previous file is then untouched.
    // A file that could not be read, or was corrupt and could not be moved
    // aside, is never replaced: every write then returns false.
    bool setValue(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    // Path of the file a corrupt settings file was moved to at load, if any.
    QString corruptBackupPath() const;
    // Path of the copy of a file with a cut value, once a write made one.
    QString oversizeBackupPath() const;

    // Test seam: called after the new content is on disk under its temporary
    // name and before it replaces the file; returning false abandons the write
    // as a crash at that moment would.
    static void setBeforeReplaceHookForTesting(std::function<bool()> hook);

private:
    void load();
    bool persistLocked();
    // Keeps the file as loaded beside it; false when that failed.
    bool keepOversizeOriginalLocked();

    const QString m_path;
    mutable QReadWriteLock m_lock;
    QJsonObject m_values;
    QString m_corruptBackup;
    QString m_oversizeBackup;
    bool m_cutOnLoad = false; // a value was cut: the file still holds more than we do
    bool m_keepFile = false; // the existing file could be neither read nor moved aside
};
