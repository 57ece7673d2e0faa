#pragma once
// What one transcript save reports: the file it wrote, nothing (the save was
// skipped), or why the write failed. A final save that could not write to the
// records folder and wrote elsewhere says so (`relocated`); one that could
// write nowhere says whether an earlier save of the session is still on disk.
#include <QString>
#include <optional>

struct TranscriptSaveResult {
    std::optional<QString> path;  // set when the file was written (or kept: see TranscriptSaver)
    std::optional<QString> error; // set when the write failed (translated)
    bool relocated = false;       // `path` is outside the records folder
    std::optional<QString> kept;  // with `error`: the session's last complete record

    static TranscriptSaveResult skipped() { return {}; }
    static TranscriptSaveResult written(const QString& path, bool relocated = false)
    {
        TranscriptSaveResult r;
        r.path = path;
        r.relocated = relocated;
        return r;
    }
    static TranscriptSaveResult failure(const QString& error)
    {
        TranscriptSaveResult r;
        r.error = error;
        return r;
    }
    bool failed() const { return error.has_value(); }
    bool operator==(const TranscriptSaveResult&) const = default;
};
