#pragma once
// What one transcript save reports: the file it wrote, nothing (the save was
// skipped), or why the write failed.
#include <QString>
#include <optional>

struct TranscriptSaveResult {
    std::optional<QString> path;  // set when the file was written
    std::optional<QString> error; // set when the write failed (translated)

    static TranscriptSaveResult skipped() { return {}; }
    bool failed() const { return error.has_value(); }
    bool operator==(const TranscriptSaveResult&) const = default;
};
