/*
 * Shared helpers for the sidecar store tests: byte-level file reading and writing, a document
 * builder with a fixed update time, two lower-case record IDs, and ScriptedFileSystem.
 * ScriptedFileSystem forwards folder creation, moves, writes and hashing to RecordFileSystem.
 * Before forwarding, it counts each call per operation and runs any hook registered for that
 * operation and call number. A hook that throws stops the real call, which is how faults are
 * injected; a hook that writes a file plays another writer racing the store. Counts keep growing
 * until calls is cleared, so a hook's number refers to the n-th call since then.
 */
#pragma once
// Files, documents and a scriptable file system for the sidecar store tests.
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummaryJSON.h"
#include "summaries/store/MeetingRecordError.h"
#include "summaries/store/RecordFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <utility>

namespace RecordFixtures {

inline const QString kRecordID = QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f");
inline const QString kOtherID = QStringLiteral("9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b6a");

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    file.write(bytes);
}

// A missing or unreadable file reads as empty bytes, the same as an empty file.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline MeetingSummaryDocument sidecarDocument(const QString& path)
{
    return SummaryJSON::read<MeetingSummaryDocument>(readFile(path)).value();
}

inline MeetingSummaryDocument document(const QString& recordID = kRecordID,
                                       MeetingSummaryStatus status = MeetingSummaryStatus::active,
                                       const QString& transcriptName = QStringLiteral("a.md"))
{
    MeetingSummaryDocument d;
    d.recordID = recordID;
    d.transcriptFileName = transcriptName;
    // A fixed update time keeps the saved bytes identical from run to run.
    d.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    d.status = status;
    return d;
}

// The real file system, with a hook before the n-th call of each step that
// may throw (an injected fault) or change the disk (a racing writer).
class ScriptedFileSystem : public RecordFileSystem {
public:
    enum class Op { makeFolder, move, write };

    std::map<std::pair<Op, int>, std::function<void()>> before;
    std::map<Op, int> calls;
    int fingerprints = 0;

    // Whatever the operation, the thrown error names the write step and the path "scripted", so
    // tests tell faults apart by their reason text.
    void failAt(Op op, int n, const QString& reason = QStringLiteral("injected fault"))
    {
        before[{op, n}] = [reason] {
            throw MeetingRecordFileError(MeetingRecordFileError::Step::write, QStringLiteral("scripted"), reason);
        };
    }

    void makeFolder(const QString& path) override
    {
        step(Op::makeFolder);
        RecordFileSystem::makeFolder(path);
    }
    void move(const QString& from, const QString& to) override
    {
        step(Op::move);
        RecordFileSystem::move(from, to);
    }
    void write(const QString& path, const QByteArray& data) override
    {
        step(Op::write);
        RecordFileSystem::write(path, data);
    }
    QString fingerprint(const QString& path) override
    {
        ++fingerprints;
        return RecordFileSystem::fingerprint(path);
    }

private:
    // The count is raised before the lookup, so the first call is number 1. A hook stays
    // registered but fires only at its exact number.
    void step(Op op)
    {
        const int n = ++calls[op];
        if (auto hook = before.find({op, n}); hook != before.end())
            hook->second();
    }
};

} // namespace RecordFixtures
