/*
 * Runs ModelArchive::extract on tar archives that TestArchive builds and that are written into
 * temporary folders. The tests check its byte and entry caps, how it fills in the holes of sparse
 * entries, and that a cancellation flag set from another thread ends an extraction partway
 * through.
 */
#include "pipeline/speech/ModelArchive.h"

#include "TestArchive.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace TestArchive;

// The QFile closes when it goes out of scope, so its bytes are on disk before extract opens the
// returned path.
QString writeArchive(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("model.tar.gz"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The caps count every file's length and every entry, right at their limits.
TEST(ModelArchiveTest, stopsRightPastItsCaps)
{
    // The bytes counted are 3000 for a/one plus the full 5000-byte length of two, whose first 4000
    // bytes are a hole, which makes 8000 in all. The directory is the third entry.
    const std::vector<Entry> entries = {dir("a/"), file("a/one", QByteArray(3000, 'x')),
                                        sparse("two", 5000, 4000, QByteArray(1000, 'y'))};
    struct Case {
        const char* name;
        ModelArchive::Limits limits;
        bool accepted;
    };
    // {7999, 3} is refused only because the hole counts, and {8000, 2} is refused only because the
    // directory counts.
    const Case cases[] = {
        {"at both caps", {8000, 3}, true},
        {"a byte too many (the hole counts)", {7999, 3}, false},
        {"an entry too many", {8000, 2}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString error = ModelArchive::extract(writeArchive(work, tarGz(entries)), out, c.limits);
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.name << ": " << error.toStdString();
    }
}

// A sparse entry's holes are written out as zeros: the file has its full
// length in data blocks, not a length the disk never holds.
TEST(ModelArchiveTest, writesTheHolesOfSparseEntries)
{
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The file is 3 MiB long: a 1 MiB hole, then 4096 bytes of data, then zeros up to its full
    // length.
    const qint64 size = 3 << 20;
    const std::vector<Entry> entries = {sparse("holey", size, 1 << 20, QByteArray(4096, 'z'))};
    ASSERT_EQ(ModelArchive::extract(writeArchive(work, tarGz(entries)), out, ModelArchive::limitsFor(1)), QString());

    QFile holey(QDir(out).filePath(QStringLiteral("holey")));
    ASSERT_TRUE(holey.open(QIODevice::ReadOnly));
    const QByteArray bytes = holey.readAll();
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes.left(1 << 20), QByteArray(1 << 20, '\0'));
    EXPECT_EQ(bytes.mid(1 << 20, 4096), QByteArray(4096, 'z'));
    EXPECT_EQ(bytes.mid((1 << 20) + 4096), QByteArray(size - (1 << 20) - 4096, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(holey.fileName()).constData(), &st), 0);
    // With st_blocks counted in 512-byte units, as here, at least size bytes of blocks means the
    // holes were written out rather than left unallocated.
    EXPECT_GE(qint64(st.st_blocks) * 512, size);
}

// Cancelling stops an unpacking under way at its next entry or data block.
// The archive comes through a pipe, so the test decides how far it has got.
TEST(ModelArchiveTest, cancellingStopsAnUnpackingUnderWay)
{
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    constexpr int kFiles = 40;
    std::vector<Entry> entries;
    for (int i = 0; i < kFiles; ++i)
        entries.push_back(file(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(), QByteArray(65536, 'm')));
    const QByteArray archive = tarGz(entries, false);
    // Each entry is a 512-byte header and its data.
    const qsizetype firstTen = 10 * (512 + 65536);
    const QString pipe = work.filePath(QStringLiteral("archive.pipe"));
    // A FIFO lets the writer thread hold the stream back after the first ten entries, 10 × (512 +
    // 65536) = 660480 bytes. Until the test releases the rest, the extraction can get no further
    // than f09.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    std::atomic<bool> cancelled{false};
    std::promise<void> rest;
    std::thread writer([&, restWritten = rest.get_future()]() mutable {
        QFile sink(pipe);
        if (!sink.open(QIODevice::WriteOnly)) // waits for the reader
            return;
        sink.write(archive.left(firstTen));
        sink.flush();
        restWritten.wait();
        sink.write(archive.mid(firstTen));
    });
    std::future<QString> unpacking = std::async(std::launch::async, [&] {
        return ModelArchive::extract(pipe, out, ModelArchive::limitsFor(archive.size()), &cancelled);
    });
    // f09 is the tenth file, so its presence shows the extraction has reached the held-back point.
    const bool reachedTen = waitUntil([&] { return QFileInfo::exists(QDir(out).filePath(QStringLiteral("f09"))); });
    cancelled = true;
    // The writer is released and joined before the ASSERT. Without the promise it would wait
    // forever, and a joinable std::thread destroyed by an early return ends the program.
    rest.set_value();
    writer.join();
    ASSERT_TRUE(reachedTen);
    EXPECT_EQ(unpacking.get(), QStringLiteral("unpacking cancelled"));
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("f11"))));
    // The next entry, f10, may still appear before the flag is checked, so up to 11 files are
    // allowed, but never f11.
    EXPECT_LE(QDir(out).entryList(QDir::Files).size(), 11);
}

} // namespace
