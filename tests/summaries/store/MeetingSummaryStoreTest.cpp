// The sidecar store on real files in a temporary folder: the bytes it writes,
// the lookup rules, rename and trash with their undo steps, and faults
// injected at chosen steps through a scripted file system.
#include "summaries/store/MeetingSummaryStore.h"

#include "summaries/model/SummaryJSON.h"
#include "summaries/store/MeetingRecordError.h"
#include "support/QtPrinters.h"
#include "RecordFixtures.h"
#include "support/RunTask.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace RecordFixtures;
using Op = ScriptedFileSystem::Op;
using Kind = MeetingRecordOperationError::Kind;

// SHA-256 of "abc" (FIPS 180-2 test vector) and of no bytes at all.
const QString kSha256abc = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
const QString kSha256empty = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

// Runs the task to completion and returns the exception of type Error that it throws. If the task
// finishes without throwing, a logic_error fails the test instead, and exceptions of any other
// type pass through unchanged.
template<class Error, class T>
Error failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const Error& error) {
        return error;
    }
    throw std::logic_error("the operation did not fail as expected");
}

// Each test gets its own temporary root, a fresh ScriptedFileSystem and a store wired to both.
// Members are initialized in declaration order, so fs, trashCalls and trashItem exist before store
// is built from them. The store's trash callback logs each path in trashCalls and then calls
// whatever trashItem holds at that moment, so a derived fixture can replace trashItem in its
// constructor. By default trashItem throws, failing any test that trashes unexpectedly.
class MeetingSummaryStoreTest : public ::testing::Test {
public:
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    // This is where the store keeps a record's sidecar: in a hidden folder beside the transcript,
    // named by record ID. For example, sidecar("r") is root/r/<hidden folder>/<kRecordID>.json.
    QString sidecar(const QString& folder, const QString& id = kRecordID) const
    {
        return path(folder + QStringLiteral("/.vantorel-summaries/") + id + QStringLiteral(".json"));
    }
    // Writes a sidecar directly with QFile, not through the store or fs, with sorted keys. Setups
    // made this way add nothing to fs's call counts and do not depend on the store's own rules.
    void saveSidecar(const QString& file, const MeetingSummaryDocument& d)
    {
        writeFile(file, SummaryJSON::write(d, SummaryJSON::KeyOrder::sorted).value());
    }
    MeetingSummaryDocument sidecarAt(const QString& file) const
    {
        return SummaryJSON::read<MeetingSummaryDocument>(readFile(file)).value();
    }
    // Lists every entry, hidden ones included, sorted by name. An empty folder argument lists the
    // root itself. Used to show that no temporary or stray file was left behind.
    QStringList entries(const QString& folder) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir root;
    std::shared_ptr<ScriptedFileSystem> fs = std::make_shared<ScriptedFileSystem>();
    QStringList trashCalls;
    std::function<std::optional<QString>(const QString&)> trashItem = [](const QString&) -> std::optional<QString> {
        throw std::logic_error("no trash expected");
    };
    MeetingSummaryStore store{fs, [this](const QString& p) {
                                  trashCalls << p;
                                  return trashItem(p);
                              }};
};

// ------------------------------------------------------------------ save

TEST_F(MeetingSummaryStoreTest, SavedBytesAreTheCompactSortedDocument)
{
    // The document's own transcript name is not what gets saved: the expected bytes carry 会议.md,
    // the file name of the path passed to save.
    MeetingSummaryDocument d = document(kRecordID, MeetingSummaryStatus::active, QStringLiteral("ignored.md"));
    const SummarySourceSegment segment{QStringLiteral("s/1"), 3, QStringLiteral("你好")};
    d.content.overview = {{QStringLiteral("o1"), QStringLiteral("a/b"), {{segment.id, 3}}}};
    d.sourceIndex.insert(segment.id, segment);
    d.processedThrough = segment.id;
    d.sourceFingerprint = QStringLiteral("feed");
    // The transcript r/会议.md is never created, so the caller's fingerprint "feed" is kept. Save
    // itself creates r and the sidecar folder under it.
    runTask(store.save(d, path(QStringLiteral("r/会议.md"))));

    // The expected bytes are compact JSON with keys sorted at every level, with empty lists still
    // written. Each '/' is escaped as \/ and the Chinese text is written as raw UTF-8.
    const QByteArray expected = QByteArrayLiteral(
        R"({"content":{"actionItems":[],"currentState":[],"decisions":[],"openQuestions":[],)"
        R"("overview":[{"id":"o1","sourceRefs":[{"segmentID":"s\/1","startSeconds":3}],"text":"a\/b"}],)"
        R"("personalItems":[]},"isFinal":false,"processedThrough":"s\/1","promptVersion":"2026-08-31-v1",)"
        R"("recordID":"3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f","schemaVersion":1,"sourceFingerprint":"feed",)"
        R"("sourceIndex":{"s\/1":{"id":"s\/1","startSeconds":3,"text":"你好"}},"status":"active",)")
        + QByteArray(R"("transcriptFileName":"会议.md","updatedAt":1767603600000})");
    EXPECT_EQ(readFile(sidecar(QStringLiteral("r"))), expected);
    // Only the permission bits are compared: the sidecar must be readable and writable by its
    // owner alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(sidecar(QStringLiteral("r"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MeetingSummaryStoreTest, FingerprintIsTheCallersUntilTheTranscriptExists)
{
    MeetingSummaryDocument d = document();
    d.sourceFingerprint = QStringLiteral("from-the-caller");
    const QString transcript = path(QStringLiteral("r/a.md"));
    // Saved before the transcript exists, so there is nothing to hash. The stored fingerprint
    // stays the caller's and fs->fingerprint is never called.
    runTask(store.save(d, transcript));
    EXPECT_EQ(sidecarAt(sidecar(QStringLiteral("r"))).sourceFingerprint, QStringLiteral("from-the-caller"));
    EXPECT_EQ(fs->fingerprints, 0);

    // Once the transcript holds "abc", the same document saves with the transcript's SHA-256 in
    // place of the caller's value.
    writeFile(transcript, "abc");
    runTask(store.save(d, transcript));
    EXPECT_EQ(sidecarAt(sidecar(QStringLiteral("r"))).sourceFingerprint, kSha256abc);
    // The static helper hashes the file's current bytes; once the file is emptied it gives the
    // hash of no bytes.
    EXPECT_EQ(MeetingSummaryStore::sha256(transcript), kSha256abc);
    writeFile(transcript, "");
    EXPECT_EQ(MeetingSummaryStore::sha256(transcript), kSha256empty);
}

// A real write fault after the temporary file was created: the file-size
// limit makes write(2) fail with EFBIG.
TEST_F(MeetingSummaryStoreTest, AFailedWriteLeavesTheOldSidecarWholeAndNoTemporaryFile)
{
    const QString transcript = path(QStringLiteral("r/a.md"));
    // A small first save gives the sidecar whose bytes must survive the failed save.
    runTask(store.save(document(), transcript));
    const QByteArray before = readFile(sidecar(QStringLiteral("r")));

    MeetingSummaryDocument large = document();
    // 100000 characters of text make the serialized document far larger than the 4096-byte limit
    // set below.
    large.sourceIndex.insert(QStringLiteral("x"), {QStringLiteral("x"), 0, QString(100000, QLatin1Char('x'))});
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring the
    // signal turns the overflow into a write error with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered and the hard limit stays, so the saved limit can be put back
    // without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The error is caught into an optional rather than asserted on at once. This way the limit and
    // the handler are restored before any ASSERT can return early and leave later tests limited to
    // 4096 bytes.
    std::optional<MeetingRecordFileError> error;
    try {
        runTask(store.save(large, transcript));
    } catch (const MeetingRecordFileError& e) {
        error = e;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->step(), MeetingRecordFileError::Step::write);
    // The description carries the system's own text for EFBIG.
    EXPECT_TRUE(error->description().contains(QString::fromLocal8Bit(::strerror(EFBIG)))) << error->description().toStdString();
    EXPECT_EQ(readFile(sidecar(QStringLiteral("r"))), before);
    // Only the original sidecar remains in the folder: the temporary file that the failed write
    // went into is gone.
    EXPECT_EQ(entries(QStringLiteral("r/.vantorel-summaries")), QStringList{kRecordID + QStringLiteral(".json")});
}

TEST_F(MeetingSummaryStoreTest, SaveRefusesARecordIDThatIsNotALowerCaseUUID)
{
    // The inputs are a path escape, the upper-case form of a valid ID, a non-UUID and an empty
    // string. Each is refused at the record ID step.
    for (const QString& id : {QStringLiteral("../x"), kRecordID.toUpper(), QStringLiteral("x"), QString()}) {
        const auto error = failureOf<MeetingRecordFileError>(store.save(document(id), path(QStringLiteral("r/a.md"))));
        EXPECT_EQ(error.step(), MeetingRecordFileError::Step::recordID) << id.toStdString();
    }
    // Not even folder r is created: the root is still empty after all four attempts.
    EXPECT_TRUE(entries(QString()).isEmpty());
}

// ------------------------------------------------------------- lookup and load

TEST_F(MeetingSummaryStoreTest, LookupAndLoadFollowTheNameThenTheFingerprint)
{
    using Status = MeetingSummaryStatus;
    // One row per situation. setUp prepares a fresh fixture, expected is the status that load
    // returns, and fingerprints is how often fs hashed the transcript.
    struct Case {
        const char* name;
        std::function<void(MeetingSummaryStoreTest&)> setUp;
        std::optional<Status> expected; // none: no document
        int fingerprints;
    };
    // Returns a copy of the document with its fingerprint set; document() leaves the fingerprint
    // at its default.
    const auto withFingerprint = [](MeetingSummaryDocument d, const QString& fp) {
        d.sourceFingerprint = fp;
        return d;
    };
    // Writes the transcript r/a.md with the bytes "abc", whose hash is kSha256abc. Every row but
    // the missing-transcript one calls it.
    const auto transcript = [](MeetingSummaryStoreTest& t) { writeFile(t.path(QStringLiteral("r/a.md")), "abc"); };
    // Traced from the rows: a single sidecar naming a.md wins without hashing. Two such sidecars
    // give no document, even when one carries the right fingerprint, and still nothing is hashed.
    // Only when no sidecar names a.md is the transcript hashed, once; then a single fingerprint
    // match wins and two give none. In the skipped-files row, .hidden.json and escape.json both
    // name a.md, so had either been read, the two name matches would have given no document
    // instead of failed.
    const std::vector<Case> cases = {
        {"a name match", [&](auto& t) { transcript(t); t.saveSidecar(t.sidecar("r"), document(kRecordID, Status::finished)); },
         Status::finished, 0},
        {"two name matches, one with the fingerprint",
         [&](auto& t) {
             transcript(t);
             t.saveSidecar(t.sidecar("r"), withFingerprint(document(kRecordID, Status::failed), kSha256abc));
             t.saveSidecar(t.sidecar("r", kOtherID), document(kOtherID, Status::failed));
         },
         std::nullopt, 0},
        {"renamed outside: found by fingerprint",
         [&](auto& t) {
             transcript(t);
             t.saveSidecar(t.sidecar("r"), withFingerprint(document(kRecordID, Status::failed, "old.md"), kSha256abc));
             t.saveSidecar(t.sidecar("r", kOtherID), withFingerprint(document(kOtherID, Status::failed, "b.md"), "0"));
         },
         Status::failed, 1},
        {"two fingerprint matches",
         [&](auto& t) {
             transcript(t);
             t.saveSidecar(t.sidecar("r"), withFingerprint(document(kRecordID, Status::failed, "old.md"), kSha256abc));
             t.saveSidecar(t.sidecar("r", kOtherID), withFingerprint(document(kOtherID, Status::failed, "b.md"), kSha256abc));
         },
         std::nullopt, 1},
        {"a missing transcript is not hashed",
         [&](auto& t) { t.saveSidecar(t.sidecar("r"), withFingerprint(document(kRecordID, Status::failed, "old.md"), kSha256abc)); },
         std::nullopt, 0},
        {"non-JSON, a non-document, a hidden file and a bad record id are skipped; .JSON is read",
         [&](auto& t) {
             transcript(t);
             writeFile(t.path("r/.vantorel-summaries/" + kOtherID + ".json"), "not json");
             writeFile(t.path("r/.vantorel-summaries/list.json"), "[1,2]");
             t.saveSidecar(t.path("r/.vantorel-summaries/.hidden.json"), document(kOtherID, Status::active));
             t.saveSidecar(t.path("r/.vantorel-summaries/escape.json"), document("../x", Status::active));
             t.saveSidecar(t.path("r/.vantorel-summaries/" + kRecordID + ".JSON"), document(kRecordID, Status::failed));
         },
         Status::failed, 0},
        {"a record id that is not a UUID is no match",
         [&](auto& t) { transcript(t); t.saveSidecar(t.path("r/.vantorel-summaries/x.json"), document("X", Status::failed)); },
         std::nullopt, 0},
        {"active loads as interrupted", [&](auto& t) { transcript(t); t.saveSidecar(t.sidecar("r"), document(kRecordID, Status::active)); },
         Status::interrupted, 0},
        {"finalizing loads as interrupted",
         [&](auto& t) { transcript(t); t.saveSidecar(t.sidecar("r"), document(kRecordID, Status::finalizing)); },
         Status::interrupted, 0},
        {"no sidecar folder", [&](auto& t) { transcript(t); }, std::nullopt, 0},
    };
    // Each row runs in its own fixture, so the temporary root, the scripted fs and its fingerprint
    // count start fresh for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // testing::Test leaves TestBody pure virtual, so a throwaway subclass is needed to build a
        // fixture instance inside the loop.
        struct Sandbox : MeetingSummaryStoreTest {
            void TestBody() override {}
        } t;
        c.setUp(t);
        const std::optional<MeetingSummaryDocument> loaded = runTask(t.store.load(t.path(QStringLiteral("r/a.md"))));
        // Presence is compared first, so *c.expected is only read when the row expects a document.
        ASSERT_EQ(loaded.has_value(), c.expected.has_value());
        if (loaded)
            EXPECT_EQ(loaded->status, *c.expected);
        EXPECT_EQ(t.fs->fingerprints, c.fingerprints);
    }
}

TEST_F(MeetingSummaryStoreTest, ASidecarFolderThatIsAFileFailsTheLoad)
{
    writeFile(path(QStringLiteral("r/a.md")), "abc");
    // A regular file where the sidecar folder belongs fails at the listing step. A missing folder,
    // by contrast, loads as no document.
    writeFile(path(QStringLiteral("r/.vantorel-summaries")), "plain file");
    const auto error = failureOf<MeetingRecordFileError>(store.load(path(QStringLiteral("r/a.md"))));
    EXPECT_EQ(error.step(), MeetingRecordFileError::Step::list);
}

// ------------------------------------------------------------------ rename

class RenameTest : public MeetingSummaryStoreTest {
protected:
    // Every rename test starts from the transcript r/a.md holding "abc" and a final, finished
    // sidecar whose fingerprint is that content's hash. The sidecar's bytes are kept so that a
    // refused or failed rename can be shown to leave it unchanged.
    RenameTest()
    {
        writeFile(path(QStringLiteral("r/a.md")), "abc");
        MeetingSummaryDocument d = document(kRecordID, MeetingSummaryStatus::finished);
        d.isFinal = true;
        d.sourceFingerprint = kSha256abc;
        saveSidecar(sidecar(QStringLiteral("r")), d);
        sidecarBytes = readFile(sidecar(QStringLiteral("r")));
    }
    QCoro::Task<> rename(const QString& to) { return store.renameRecord(path(QStringLiteral("r/a.md")), path(to)); }
    void expectUntouched()
    {
        EXPECT_EQ(readFile(path(QStringLiteral("r/a.md"))), "abc");
        EXPECT_EQ(readFile(sidecar(QStringLiteral("r"))), sidecarBytes);
    }

    QByteArray sidecarBytes;
};

TEST_F(RenameTest, ToTheSamePathChangesNothing)
{
    // The destination differs only by . and .. segments, passing through a folder r/x that does
    // not exist, yet it counts as the same path. No move is made and both files stay as they were.
    runTask(store.renameRecord(path(QStringLiteral("r/a.md")), path(QStringLiteral("r/./x/../a.md"))));
    expectUntouched();
    EXPECT_EQ(fs->calls[Op::move], 0);
}

TEST_F(RenameTest, OntoAnExistingTranscriptOrSidecarNothingMoves)
{
    // A transcript already at the destination is refused, and the error reports its path.
    writeFile(path(QStringLiteral("r/b.md")), "other");
    auto error = failureOf<MeetingRecordOperationError>(rename(QStringLiteral("r/b.md")));
    EXPECT_EQ(error.kind(), Kind::destinationExists);
    EXPECT_EQ(error.path(), path(QStringLiteral("r/b.md")));

    // Folder s has no transcript but already holds a sidecar with this record ID, so moving to
    // s/a.md would land on it. The error names that sidecar.
    saveSidecar(sidecar(QStringLiteral("s")), document(kRecordID, MeetingSummaryStatus::failed, QStringLiteral("z.md")));
    error = failureOf<MeetingRecordOperationError>(rename(QStringLiteral("s/a.md")));
    EXPECT_EQ(error.kind(), Kind::destinationExists);
    EXPECT_EQ(error.path(), sidecar(QStringLiteral("s")));
    expectUntouched();
    // Both refusals come before the first move.
    EXPECT_EQ(fs->calls[Op::move], 0);
}

TEST_F(RenameTest, WithinAFolderRewritesOnlyTheNameAndTheFinalFingerprint)
{
    // The transcript is emptied first, so the new fingerprint can only come from hashing the file
    // again, not from the stored hash of "abc".
    writeFile(path(QStringLiteral("r/a.md")), "");
    runTask(rename(QStringLiteral("r/b.md")));
    EXPECT_EQ(readFile(path(QStringLiteral("r/b.md"))), "");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("r/a.md"))));
    // Within one folder the sidecar keeps its path. Its name field becomes b.md and, because the
    // document is final, its fingerprint becomes the hash of no bytes.
    const MeetingSummaryDocument moved = sidecarAt(sidecar(QStringLiteral("r")));
    EXPECT_EQ(moved.transcriptFileName, QStringLiteral("b.md"));
    EXPECT_EQ(moved.sourceFingerprint, kSha256empty);
    // No temporary file is left beside the rewritten sidecar.
    EXPECT_EQ(entries(QStringLiteral("r/.vantorel-summaries")), QStringList{kRecordID + QStringLiteral(".json")});
}

TEST_F(RenameTest, ADocumentThatIsNotFinalKeepsItsFingerprint)
{
    // Replaces the fixture's final sidecar with one that is not final.
    MeetingSummaryDocument d = document(kRecordID, MeetingSummaryStatus::failed);
    d.sourceFingerprint = QStringLiteral("kept");
    saveSidecar(sidecar(QStringLiteral("r")), d);
    // Moving to another folder carries the sidecar into s's sidecar folder. The fingerprint is
    // kept, not recomputed, and the old sidecar is gone.
    runTask(rename(QStringLiteral("s/b.md")));
    const MeetingSummaryDocument moved = sidecarAt(sidecar(QStringLiteral("s")));
    EXPECT_EQ(moved.transcriptFileName, QStringLiteral("b.md"));
    EXPECT_EQ(moved.sourceFingerprint, QStringLiteral("kept"));
    EXPECT_FALSE(QFile::exists(sidecar(QStringLiteral("r"))));
}

TEST_F(RenameTest, AFailedRewriteAfterAMoveToAnotherFolderPutsBothBack)
{
    // The first write is the sidecar rewrite, which comes after both moves. Failing it forces the
    // transcript and the sidecar back to folder r.
    fs->failAt(Op::write, 1, QStringLiteral("disk full"));
    const auto error = failureOf<MeetingRecordFileError>(rename(QStringLiteral("s/b.md")));
    EXPECT_TRUE(error.description().contains(QStringLiteral("disk full")));
    expectUntouched();
    // Nothing is left in s, neither the transcript nor the sidecar.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("s/b.md"))));
    EXPECT_FALSE(QFile::exists(sidecar(QStringLiteral("s"))));
}

TEST_F(RenameTest, AFailedUndoReportsBothFailures)
{
    // Moves 1 and 2 carry the transcript and then the sidecar to s, and the rewrite fails after
    // them. The undo runs in reverse order, so move 3 is its first step.
    fs->failAt(Op::write, 1, QStringLiteral("disk full"));
    fs->failAt(Op::move, 3, QStringLiteral("device gone")); // the sidecar's way back
    const auto error = failureOf<MeetingRecordOperationError>(rename(QStringLiteral("s/b.md")));
    // The error keeps both messages: the original write failure as operation and the failed undo
    // as rollback.
    EXPECT_EQ(error.kind(), Kind::rollbackFailed);
    EXPECT_TRUE(error.operation().contains(QStringLiteral("disk full"))) << error.operation().toStdString();
    EXPECT_TRUE(error.rollback().contains(QStringLiteral("device gone"))) << error.rollback().toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("s/b.md"))), "abc"); // left where it went
}

// Files written by someone else between the checks and the moves are never
// replaced: the transcript's destination, and the sidecar's.
TEST_F(RenameTest, AFileCreatedAtADestinationAfterTheCheckSurvives)
{
    // The hook runs just before move 1, the transcript's move, after the store has checked the
    // destination. A file therefore appears in between, and the move refuses to replace it.
    fs->before[{Op::move, 1}] = [this] { writeFile(path(QStringLiteral("s/b.md")), "just written"); };
    auto error = failureOf<MeetingRecordOperationError>(rename(QStringLiteral("s/b.md")));
    EXPECT_EQ(error.kind(), Kind::destinationExists);
    EXPECT_EQ(readFile(path(QStringLiteral("s/b.md"))), "just written");
    expectUntouched();

    // Hooks are keyed by the call count since the last clear. Clearing calls restarts the count,
    // so move 2 is again the sidecar's move in the next rename.
    fs->before.clear();
    fs->calls.clear();
    // Here the transcript moves to t/b.md first. A sidecar then appears at the sidecar's
    // destination just before move 2, so that move is refused and the transcript goes back to r.
    fs->before[{Op::move, 2}] = [this] { writeFile(sidecar(QStringLiteral("t")), "their sidecar"); };
    error = failureOf<MeetingRecordOperationError>(rename(QStringLiteral("t/b.md")));
    EXPECT_EQ(error.kind(), Kind::destinationExists);
    EXPECT_EQ(error.path(), sidecar(QStringLiteral("t")));
    EXPECT_EQ(readFile(sidecar(QStringLiteral("t"))), "their sidecar");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("t/b.md"))));
    expectUntouched();
}

// ------------------------------------------------------------------- trash

class TrashRecordTest : public MeetingSummaryStoreTest {
protected:
    // Items are trashed by renaming them into root/trash/<n>, where n is trashCalls.size(). The
    // store's callback appends the path before calling trashItem, so the first item goes to
    // trash/1. A file whose name is in refuse is rejected with a trash-step error. withoutLocation
    // makes a successful trash report no location.
    TrashRecordTest()
    {
        // A stand-in Trash: moves the item into a folder of its own.
        trashItem = [this](const QString& p) -> std::optional<QString> {
            if (refuse.contains(QFileInfo(p).fileName()))
                throw MeetingRecordFileError(MeetingRecordFileError::Step::trash, p, QStringLiteral("refused"));
            const QString target = path(QStringLiteral("trash/")) + QString::number(trashCalls.size());
            QDir().mkpath(path(QStringLiteral("trash")));
            if (!QFile::rename(p, target))
                throw MeetingRecordFileError(MeetingRecordFileError::Step::trash, p, QStringLiteral("rename"));
            if (withoutLocation)
                return std::nullopt;
            return target;
        };
    }

    QStringList refuse;
    bool withoutLocation = false;
};

TEST_F(TrashRecordTest, ARecordWithoutASidecarMovesOnlyTheTranscript)
{
    writeFile(path(QStringLiteral("r/a.md")), "abc");
    runTask(store.trashRecord(path(QStringLiteral("r/a.md"))));
    // With no sidecar, the trash callback runs exactly once, for the transcript.
    EXPECT_EQ(trashCalls, QStringList{path(QStringLiteral("r/a.md"))});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("r/a.md"))));
}

TEST_F(TrashRecordTest, ASidecarThatRefusesToMoveBringsTheTranscriptBack)
{
    writeFile(path(QStringLiteral("r/a.md")), "abc");
    saveSidecar(sidecar(QStringLiteral("r")), document());
    // Only the sidecar is refused, so the transcript, trashed first, has to be moved back from its
    // reported location.
    refuse << kRecordID + QStringLiteral(".json");
    const auto error = failureOf<MeetingRecordFileError>(store.trashRecord(path(QStringLiteral("r/a.md"))));
    // The refusal itself is what surfaces, not a rollback error, because moving the transcript
    // back succeeded.
    EXPECT_TRUE(error.description().contains(QStringLiteral("refused")));
    EXPECT_EQ(readFile(path(QStringLiteral("r/a.md"))), "abc");
    EXPECT_TRUE(QFile::exists(sidecar(QStringLiteral("r"))));
}

TEST_F(TrashRecordTest, NoReturnedLocationGivesTheFixedUndoText)
{
    writeFile(path(QStringLiteral("r/a.md")), "abc");
    saveSidecar(sidecar(QStringLiteral("r")), document());
    refuse << kRecordID + QStringLiteral(".json");
    // The transcript is trashed but no location comes back, so it cannot be returned, and the
    // refusal ends as a rollback failure.
    withoutLocation = true;
    const auto error = failureOf<MeetingRecordOperationError>(store.trashRecord(path(QStringLiteral("r/a.md"))));
    EXPECT_EQ(error.kind(), Kind::rollbackFailed);
    EXPECT_TRUE(error.operation().contains(QStringLiteral("refused")));
    EXPECT_EQ(error.rollback(), QStringLiteral("The trash operation did not return a recoverable transcript URL."));
}

TEST_F(TrashRecordTest, ABatchGoesOnAfterAFailure)
{
    for (const char* name : {"a.md", "b.md", "c.md"})
        writeFile(path(QStringLiteral("r/") + QLatin1String(name)), "x");
    // Only b.md is refused, and none of the three files has a sidecar.
    refuse << QStringLiteral("b.md");
    const QStringList paths = {path(QStringLiteral("r/a.md")), path(QStringLiteral("r/b.md")),
                               path(QStringLiteral("r/c.md"))};
    // The batch keeps going past b.md. a.md and c.md are trashed in input order, and the one
    // failure records b.md's path and message.
    const MeetingRecordBatchTrashResult result = runTask(store.trashRecords(paths));
    EXPECT_EQ(result.trashedPaths, (QStringList{paths[0], paths[2]}));
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0].path, paths[1]);
    EXPECT_TRUE(result.failures[0].message.contains(QStringLiteral("refused")));
}

} // namespace

namespace {

// The store with the real Trash, under a home whose data folder does not
// exist yet, run from an empty current directory.
TEST(MeetingSummaryStoreRealTrashTest, BothFilesOfARecordLandInTheTrash)
{
    // TempHome gives a private home. Deleting its data folder makes the store create the Trash
    // folders from nothing.
    TempHome home;
    QDir(home.dataHome()).removeRecursively();
    QTemporaryDir cwd;
    QTemporaryDir records;
    // The current directory is switched to an empty folder and restored after the loop, so the
    // last check can show that nothing was written relative to it.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    // A default-constructed store uses the real file system and the real Trash.
    MeetingSummaryStore store;
    const QString trash = home.dataHome() + QStringLiteral("/Trash/");

    // Both records have a transcript called a.md but different record IDs. Their transcripts clash
    // in the Trash while their sidecars do not.
    for (const QString& folder : {QStringLiteral("/one"), QStringLiteral("/two")}) {
        const QString transcript = records.path() + folder + QStringLiteral("/a.md");
        writeFile(transcript, folder.toUtf8());
        runTask(store.save(document(folder == QStringLiteral("/one") ? kRecordID : kOtherID), transcript));
        runTask(store.trashRecord(transcript));
        EXPECT_FALSE(QFile::exists(transcript));
        // The sidecar went to the Trash along with the transcript, leaving its folder empty.
        EXPECT_TRUE(QDir(records.path() + folder + QStringLiteral("/.vantorel-summaries")).isEmpty());
    }
    QDir::setCurrent(saved);

    EXPECT_EQ(readFile(trash + QStringLiteral("files/a.md")), "/one");
    // The second a.md found files/a.md taken and was stored as a.2.md, with the number placed
    // before the extension.
    EXPECT_EQ(readFile(trash + QStringLiteral("files/a.2.md")), "/two");
    EXPECT_EQ(sidecarDocument(trash + QStringLiteral("files/") + kOtherID + QStringLiteral(".json")).recordID, kOtherID);
    // Each trashed item has its own .trashinfo entry. Sorted by name, the two IDs come first, and
    // a.2.md precedes a.md because '2' sorts before 'm'.
    const QStringList infos = QDir(trash + QStringLiteral("info")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(infos, (QStringList{kRecordID + QStringLiteral(".json.trashinfo"), kOtherID + QStringLiteral(".json.trashinfo"),
                                  QStringLiteral("a.2.md.trashinfo"), QStringLiteral("a.md.trashinfo")}));
    const QByteArray info = readFile(trash + QStringLiteral("info/a.2.md.trashinfo"));
    // The info file records the original absolute path on its own Path= line, percent-encoded with
    // '/' left as is.
    EXPECT_TRUE(info.contains("\nPath=" + QUrl::toPercentEncoding(records.path() + QStringLiteral("/two/a.md"), "/") + "\n"))
        << info.toStdString();
    EXPECT_TRUE(QDir(cwd.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
