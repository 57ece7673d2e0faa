#pragma once
// Model archives written by the tests with libarchive, hostile ones included.
#include <QByteArray>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TestArchive {

// An archive entry as a test writes it, hostile paths included.
struct Entry {
    enum class Type { File, Dir, Symlink, Hardlink };
    std::string path;
    Type type = Type::File;
    QByteArray data;
    std::string target;
    qint64 sparseSize = -1; // a sparse file of this length, holding `data` at sparseOffset
    qint64 sparseOffset = 0;
};

inline Entry file(std::string path, QByteArray data = "x") { return {std::move(path), Entry::Type::File, std::move(data), {}}; }
inline Entry dir(std::string path) { return {std::move(path), Entry::Type::Dir, {}, {}}; }
inline Entry symbolicLink(std::string path, std::string target) { return {std::move(path), Entry::Type::Symlink, {}, std::move(target)}; }
inline Entry hardlink(std::string path, std::string target) { return {std::move(path), Entry::Type::Hardlink, {}, std::move(target)}; }
// A sparse file `size` bytes long whose only data is `data` at `dataOffset`.
inline Entry sparse(std::string path, qint64 size, qint64 dataOffset, QByteArray data)
{
    return {std::move(path), Entry::Type::File, std::move(data), {}, size, dataOffset};
}

// The entries as a POSIX tar archive, gzip-compressed unless `compress` is false.
inline QByteArray tarGz(const std::vector<Entry>& entries, bool compress = true)
{
    QByteArray out;
    archive* a = archive_write_new();
    if (compress)
        archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open(
        a, &out, nullptr,
        [](archive*, void* client, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
            return la_ssize_t(length);
        },
        nullptr);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        switch (e.type) {
        case Entry::Type::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.sparseSize >= 0 ? e.sparseSize : e.data.size());
            if (e.sparseSize >= 0)
                archive_entry_sparse_add_entry(entry, e.sparseOffset, e.data.size());
            break;
        case Entry::Type::Dir:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Entry::Type::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.target.c_str());
            break;
        case Entry::Type::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, e.target.c_str());
            break;
        }
        archive_write_header(a, entry);
        // A sparse entry's data is written as the whole file: the writer skips
        // what falls into its holes.
        static const QByteArray zeros(1 << 20, '\0');
        for (qint64 hole = e.sparseOffset; hole > 0; hole -= zeros.size())
            archive_write_data(a, zeros.constData(), size_t(std::min<qint64>(hole, zeros.size())));
        if (e.type == Entry::Type::File && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

} // namespace TestArchive
