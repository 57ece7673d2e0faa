#pragma once
// Unpacks a downloaded model archive (tar or zip; gzip, bzip2, xz or zstd) into
// a folder, refusing anything that could land outside it: absolute paths, ".."
// components, links whose target is absolute or climbs with "..", hard links to
// paths that are not plain relative paths, and special files.
// Symbolic links may only point down from their own folder, so following any
// chain of them never leaves the destination.
//
// It also refuses archives that unpack to far more than they weigh: the bytes
// of every file (holes of sparse files counted as written, since they are
// written out as zeros) and the number of entries are capped, and unpacking
// stops as soon as a cap is passed.
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace ModelArchive {

struct Limits {
    qint64 maxBytes = 0; // every file's length together
    int maxEntries = 0;
};

// Unpacked bytes allowed per byte of the archive, and never fewer than the floor.
constexpr qint64 kMaxExpansion = 20;
constexpr qint64 kMinUnpackedBytes = qint64(32) << 20;
constexpr int kMaxEntries = 10000;

// The caps for an archive announced with `archiveSize` bytes:
// max(kMaxExpansion × archiveSize, kMinUnpackedBytes) and kMaxEntries entries.
Limits limitsFor(qint64 archiveSize);

// Extracts `archivePath` into the existing folder `destination`. Returns an empty
// string on success, otherwise a description of the first problem (the
// destination may then hold part of the archive; the caller discards it).
// `cancelled` (may be null, read from this thread) is checked before every
// entry and every data block; once set, extraction stops with an error.
QString extract(const QString& archivePath, const QString& destination, const Limits& limits,
                const std::atomic<bool>* cancelled = nullptr);

// The entry path as a clean relative path ("a/b"), or an empty string when it is
// absolute, contains "..", or names nothing ("." or "").
QString safeRelativePath(const QString& entryPath);

} // namespace ModelArchive
