#pragma once
// Unpacks a downloaded model archive (tar or zip; gzip, bzip2, xz or zstd) into
// a folder, refusing anything that could land outside it: absolute paths, ".."
// components, links whose target is absolute or climbs with "..", hard links to
// paths that are not plain relative paths, and special files.
// Symbolic links may only point down from their own folder, so following any
// chain of them never leaves the destination.
#include <QString>

namespace ModelArchive {

// Extracts `archivePath` into the existing folder `destination`. Returns an empty
// string on success, otherwise a description of the first problem (the
// destination may then hold part of the archive; the caller discards it).
QString extract(const QString& archivePath, const QString& destination);

// The entry path as a clean relative path ("a/b"), or an empty string when it is
// absolute, contains "..", or names nothing ("." or "").
QString safeRelativePath(const QString& entryPath);

} // namespace ModelArchive
