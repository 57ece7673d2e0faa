#pragma once
// One line of /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat, read: the
// command name (which may hold spaces and parentheses) and the fields after it.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct ProcStat {
    QString name;
    // From the state (index 0: 'R', 'S', 'T' …) on; utime and stime are at 11 and 12.
    QList<QByteArray> fields;

    // std::nullopt when the file cannot be read (the process is gone) or is not a stat line.
    static std::optional<ProcStat> read(const QString& path);
};
