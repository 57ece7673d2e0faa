#pragma once
// One meeting record: a Markdown transcript in the records folder. The path
// is the record's identity (equality and hash); the title is the file name
// without its last extension ("x.y.md" -> "x.y"). `date` is the modification
// time the folder listing read, or the distant past when it could not.
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

struct TranscriptFile {
    QString path;
    QDateTime date;

    TranscriptFile() = default;
    // Reads the modification time of `path` now.
    explicit TranscriptFile(QString path);
    TranscriptFile(QString path, QDateTime date);

    const QString& id() const { return path; }
    QUrl url() const { return QUrl::fromLocalFile(path); }
    QString fileName() const;
    QString title() const;
    // "%02x" of every UTF-8 byte of the fully encoded file URL.
    QString accessibilityID() const;

    // Sorts after every dated record.
    static QDateTime distantPast();

    bool operator==(const TranscriptFile& other) const { return path == other.path; }
};

inline size_t qHash(const TranscriptFile& file, size_t seed = 0) { return qHash(file.path, seed); }

// The records of `folder` (the records folder of the settings when empty), newest
// first; records with equal dates keep the listing's order. A record is a
// direct entry whose name ends exactly in ".md" (hidden ones too) and that is
// a regular file or a link to one. Nothing is created; any listing problem
// gives an empty list. Any thread (it blocks on the file system).
QList<TranscriptFile> loadTranscripts(const QString& folder = {});
