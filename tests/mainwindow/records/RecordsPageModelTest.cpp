/*
 * Drives RecordsPageModel against real temporary folders and the fake session link. Each test
 * writes transcripts with staggered modification times, saves summary sidecars through the store
 * where needed, reloads the model with runTask, and then checks search, retry eligibility,
 * selection and preview repair, rename and move to Trash. Services are injected per test. Listing
 * can be gated on a semaphore to hold a reload mid-flight, and trashItem can be made to throw, so
 * the overlap and failure paths run in a fixed order. Expected messages follow the zh-Hans
 * interface language set in services().
 */
#include "mainwindow/records/RecordsPageModel.h"
#include "summaries/model/SummaryJSON.h"
#include "summaries/store/MeetingRecordError.h"
#include "summaries/store/MeetingRecordFiles.h"
#include "support/RunTask.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include "FakeRecordsSessionLink.h"
#include "RecordFolder.h"

#include <QDir>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace {

using Status = MeetingSummaryStatus;

// Keeps the order given, so the comparisons below also check list order.
QStringList namesOf(const QList<TranscriptFile>& files)
{
    QStringList names;
    for (const TranscriptFile& file : files)
        names.append(file.fileName());
    return names;
}

// The records folder of the search and retry cases:
//   finished.md  finished summary (block, action item with owner and deadline)
//   indexed.md   failed, with source segments
//   printed.md   failed, fingerprint only
//   active.md    stored "active", fingerprint only
//   binary.md    not UTF-8
//   large.md     a word before the 4 MiB limit and one after it
//   plain.md     no summary
class RecordsPageModelTest : public TempHomeTest {
protected:
    // Not created here: the first RecordFolder::write makes it, so a test that writes nothing
    // leaves the folder absent.
    QString folder = tempHome.home() + QStringLiteral("/records");
    FakeRecordsSessionLink session;
    // Filled by writeFixture with the documents as saved, transcript file name included, so the
    // retry cases can put them into snapshots.
    MeetingSummaryDocument finished, indexed, printed, active;

    // Only listing and language are set here; trashItem stays at the struct's default unless a
    // test replaces it.
    RecordsPageServices services()
    {
        RecordsPageServices s;
        // Each call rescans the folder, so a reload sees files written or removed since the last
        // one.
        s.listRecords = [folder = folder] { return loadTranscripts(folder); };
        // Fixes the language so the error strings below have a single expected form.
        s.uiLanguage = [] { return QStringLiteral("zh-Hans"); };
        return s;
    }

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Ages rise from 1 to 7 minutes in writing order, so newest-first list order is finished,
    // indexed, printed, active, binary, large, plain, which is the order the retry lists expect.
    void writeFixture()
    {
        finished = RecordFolder::document(Status::finished, true);
        // The block id and the action item id are strings the search cases query, to show that ids
        // never match.
        finished.content.overview = {{QStringLiteral("blk-overview-7"), QStringLiteral("Quarterly plan"), {}}};
        finished.content.actionItems = {{QStringLiteral("act-1"), QStringLiteral("Send slides"),
                                         QStringLiteral("Zhang Wei"), QStringLiteral("next Friday"), {}}};
        finished = RecordFolder::saveSidecar(
            finished, RecordFolder::write(folder, QStringLiteral("finished.md"), "We talked.", 1));
        indexed = RecordFolder::saveSidecar(RecordFolder::document(Status::failed, true),
                                            RecordFolder::write(folder, QStringLiteral("indexed.md"), "x", 2));
        printed = RecordFolder::saveSidecar(RecordFolder::document(Status::failed, false),
                                            RecordFolder::write(folder, QStringLiteral("printed.md"), "y", 3));
        active = RecordFolder::saveSidecar(RecordFolder::document(Status::active, false),
                                           RecordFolder::write(folder, QStringLiteral("active.md"), "z", 4));
        RecordFolder::write(folder, QStringLiteral("binary.md"), "budget \xff\xfe", 5);
        QByteArray large = "early-word ";
        // Exactly 4 MiB of padding puts late-word past the read limit, while early-word sits at
        // its start.
        large.append(QByteArray(4 * 1024 * 1024, 'a'));
        large.append(" late-word");
        RecordFolder::write(folder, QStringLiteral("large.md"), large, 6);
        // Mixed case, an accented letter and full-width letters, for the folding cases.
        RecordFolder::write(folder, QStringLiteral("plain.md"), "The Budget of café ｗｉｄｅ", 7);
    }
};

TEST_F(RecordsPageModelTest, SearchesTitlesTranscriptsAndSummaryTexts)
{
    writeFixture();
    RecordsPageModel model(&session, services());
    runTask(model.reload());
    // The count is the seven transcripts alone; binary.md is listed even though it has no readable
    // text.
    ASSERT_EQ(model.files().size(), 7);

    struct Case {
        const char* query;
        QStringList names;
    };
    const QStringList all = namesOf(model.files());
    // Matching ignores case but keeps diacritics and character width. It looks at the title
    // without .md, the transcript text within the read limit, and summary texts including owner
    // and deadline. It never looks at ids or source segments.
    const Case cases[] = {
        {"  \n \t", all},
        {"zhang", {QStringLiteral("finished.md")}},          // owner only
        {"NEXT friday", {QStringLiteral("finished.md")}},    // deadline only
        {"quarterly", {QStringLiteral("finished.md")}},      // block text
        {"blk-overview", {}},                                // block id: never
        {"act-1", {}},                                       // item id: never
        {"s1", {}},                                          // segment id: never
        {"hello", {}},                                       // segment text: never
        {"budget", {QStringLiteral("plain.md")}},            // "Budget" folded; binary.md has no text
        {"Budget", {QStringLiteral("plain.md")}},
        {"cafe", {}},                                        // diacritics count
        {"café", {QStringLiteral("plain.md")}},
        {"wide", {}},                                        // width counts
        {"ｗｉｄｅ", {QStringLiteral("plain.md")}},
        {"BINARY", {QStringLiteral("binary.md")}},           // by its title only
        {"early-word", {QStringLiteral("large.md")}},
        {"late-word", {}},                                   // past the 4 MiB limit
        {".md", {}},                                         // not the extension
        {" Finished \n", {QStringLiteral("finished.md")}},
    };
    // Every query runs on the same model, and each setQuery replaces the one before.
    for (const Case& c : cases) {
        model.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(namesOf(model.shown()), c.names) << c.query;
    }

    // A selected record the search hides stays selected.
    model.setSelection({path(QStringLiteral("plain.md")), path(QStringLiteral("indexed.md"))});
    // The query hides both selected records, yet selectedFiles still returns them, in list order.
    model.setQuery(QStringLiteral("zhang"));
    EXPECT_EQ(namesOf(model.selectedFiles()),
              (QStringList{QStringLiteral("indexed.md"), QStringLiteral("plain.md")}));
}

TEST_F(RecordsPageModelTest, RetrySetFollowsStoredSummariesAndTheFailedSnapshot)
{
    writeFixture();
    RecordsPageModel model(&session, services());
    runTask(model.reload());

    // Collects the retryable files in list order by checking each listed path against the model's
    // set.
    const auto retryable = [&] {
        QStringList names;
        for (const TranscriptFile& file : model.files())
            if (model.retryableSummaryPaths().contains(file.path))
                names.append(file.fileName());
        return names;
    };
    // Finished never; failed with segments; fingerprint-only ones not without the snapshot.
    EXPECT_EQ(retryable(), QStringList{QStringLiteral("indexed.md")});
    // With no snapshot, a sidecar stored as active is reported as interrupted.
    EXPECT_EQ(model.summaries().value(path(QStringLiteral("active.md"))).status, Status::interrupted);

    struct Case {
        const MeetingSummaryDocument* held;
        CoordinatorState state;
        QStringList expected;
    };
    // A failed coordinator state adds the held record only when its stored summary is unfinished,
    // here failed or active. A finalizing state adds nothing. A finished summary stays out even
    // when the state failed.
    const Case cases[] = {
        {&printed, CoordinatorState::failed(3, QStringLiteral("boom")),
         {QStringLiteral("indexed.md"), QStringLiteral("printed.md")}},
        {&active, CoordinatorState::failed(3, QStringLiteral("boom")),
         {QStringLiteral("indexed.md"), QStringLiteral("active.md")}},
        {&printed, CoordinatorState::finalizing(3), {QStringLiteral("indexed.md")}},
        {&finished, CoordinatorState::failed(3, QStringLiteral("boom")), {QStringLiteral("indexed.md")}},
    };
    for (const Case& c : cases) {
        MeetingSummaryCoordinatorSnapshot snapshot;
        snapshot.state = c.state;
        snapshot.document = *c.held;
        // setSnapshot emits the change signal, so the model recomputes before the check. Each
        // snapshot replaces the previous case's, so printed.md drops out in the second case.
        session.setSnapshot(snapshot);
        EXPECT_EQ(retryable(), c.expected) << c.held->transcriptFileName.toStdString();
    }

    // The live document is shown while the stored one judges the retry.
    MeetingSummaryDocument live = indexed;
    // live keeps indexed's recordID and transcript name, so the model matches it to indexed.md.
    live.status = Status::active;
    live.content.decisions = {{QStringLiteral("d1"), QStringLiteral("Ship on Monday"), {}}};
    MeetingSummaryCoordinatorSnapshot snapshot;
    snapshot.state = CoordinatorState::active(4);
    snapshot.document = live;
    session.setSnapshot(snapshot);
    // The summary shown is the live one, decision included, while retry still goes by the stored
    // failed status.
    EXPECT_EQ(model.summaries().value(path(QStringLiteral("indexed.md"))), live);
    EXPECT_TRUE(model.retryableSummaryPaths().contains(path(QStringLiteral("indexed.md"))));
    // Search reads the live document's decision text, which the stored sidecar does not have.
    model.setQuery(QStringLiteral("monday"));
    EXPECT_EQ(namesOf(model.shown()), QStringList{QStringLiteral("indexed.md")});
}

TEST_F(RecordsPageModelTest, ReloadRepairsSelectionAndPreview)
{
    // The age in minutes equals the letter's offset (a 0, b 1, c 2, d 3), and each file's text is
    // its own name.
    for (const char* name : {"a.md", "b.md", "c.md", "d.md"})
        RecordFolder::write(folder, QString::fromLatin1(name), name, name[0] - 'a'); // a newest
    RecordsPageModel model(&session, services());

    // First reload, nothing selected: the newest match is selected and previewed.
    runTask(model.reload());
    EXPECT_EQ(model.selection(), QSet<QString>{path(QStringLiteral("a.md"))});
    EXPECT_EQ(model.previewSelection(), path(QStringLiteral("a.md")));

    // A previewed record that still exists stays previewed, though not selected.
    model.setSelection({path(QStringLiteral("c.md"))});
    // Selecting only c does not move the preview; reload keeps a because its file still exists.
    runTask(model.reload());
    EXPECT_EQ(model.previewSelection(), path(QStringLiteral("a.md")));

    // Its file gone: the first selected record in list order.
    model.setSelection({path(QStringLiteral("d.md")), path(QStringLiteral("c.md"))});
    // With a gone, c wins over d because list order decides and c is newer, not because of the
    // order in the selection.
    QFile::remove(path(QStringLiteral("a.md")));
    runTask(model.reload());
    EXPECT_EQ(model.previewSelection(), path(QStringLiteral("c.md")));

    // Nothing selected left: the first record the search shows.
    model.setQuery(QStringLiteral("b.md"));
    // "b.md" matches only through b's text, which equals its file name; titles exclude the
    // extension, so no other file matches.
    model.setSelection({path(QStringLiteral("c.md"))});
    QFile::remove(path(QStringLiteral("c.md")));
    runTask(model.reload());
    EXPECT_EQ(model.selection(), QSet<QString>{path(QStringLiteral("b.md"))});
    EXPECT_EQ(model.previewSelection(), path(QStringLiteral("b.md")));

    // A search that matches nothing: empty selection, no preview.
    model.setQuery(QStringLiteral("nothing like it"));
    // An empty selection and a query that matches nothing leave no record to fall back to.
    model.setSelection({});
    QFile::remove(path(QStringLiteral("b.md")));
    runTask(model.reload());
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_EQ(model.previewSelection(), std::nullopt);
}

TEST_F(RecordsPageModelTest, MissingFolderEmptiesEverything)
{
    // Nothing is written first, so the records folder does not exist, and reload must not create
    // it.
    RecordsPageModel model(&session, services());
    runTask(model.reload());
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_TRUE(model.contents().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Lets a test hold a reload after its listing is made and before it returns, so other operations
// can run in that gap.
class RecordsReloadOverlapTest : public RecordsPageModelTest {
protected:
    QSemaphore gate;
    // Read by waitUntil on the test thread while the listing, blocked at the gate, runs elsewhere.
    std::atomic<int> listings{0};
    // Cleared before the final release, so later listings skip the gate.
    bool gated = true;

    RecordsPageServices gatedServices()
    {
        RecordsPageServices s = services();
        s.listRecords = [this, folder = folder] {
            ++listings;
            QList<TranscriptFile> files = loadTranscripts(folder);
            if (gated)
                gate.acquire(); // the listing is made; its results wait
            return files;
        };
        return s;
    }
};

TEST_F(RecordsReloadOverlapTest, AReloadOvertakenByATrashDoesNotBringTheRecordBack)
{
    RecordFolder::write(folder, QStringLiteral("keep.md"), "k", 0);
    const QString doomed = RecordFolder::write(folder, QStringLiteral("doomed.md"), "d", 1);
    RecordsPageModel model(&session, gatedServices());
    // One permit lets the first reload through; later gated listings block until the test releases
    // more.
    gate.release();
    runTask(model.reload());
    ASSERT_EQ(model.files().size(), 2);

    bool cameBack = false;
    bool trashed = false;
    // Checks every filesChanged after the file has left the disk, to catch the stale held listing
    // being applied.
    QObject::connect(&model, &RecordsPageModel::filesChanged, [&] {
        if (trashed && model.files().contains(TranscriptFile(doomed, {})))
            cameBack = true;
    });
    // This listing is made while doomed.md still exists, so it includes it.
    auto held = model.reload(); // its listing waits at the gate
    ASSERT_TRUE(waitUntil([&] { return listings == 2; }));
    // Started while the reload is held; the wait below makes sure the file is off disk before the
    // held listing is released.
    QCoro::Task<> trash = model.deleteRecords({TranscriptFile(doomed, {})});
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(doomed); }));
    trashed = true;
    gated = false;
    // Extra permits cover any listing still waiting; new ones no longer acquire, since gated is
    // false.
    gate.release(5);
    runTask(held);
    runTask(trash);
    // The model must not show doomed.md again on the strength of the stale listing.
    EXPECT_FALSE(cameBack);
    EXPECT_EQ(namesOf(model.files()), QStringList{QStringLiteral("keep.md")});
    EXPECT_EQ(model.operationError(), std::nullopt);
}

TEST_F(RecordsReloadOverlapTest, SnapshotChangesDoNotPileUpReloads)
{
    writeFixture();
    RecordsPageModel model(&session, gatedServices());
    gate.release();
    runTask(model.reload());
    // The gated reload passed on the single permit.
    ASSERT_EQ(listings, 1);

    // A listed record's live document: swapped in, nothing read again.
    MeetingSummaryCoordinatorSnapshot snapshot;
    snapshot.state = CoordinatorState::active(1);
    snapshot.document = indexed;
    // indexed.md is already listed, so each of the ten snapshots updates its summary in place
    // without a new listing.
    for (int i = 0; i < 10; ++i) {
        snapshot.document->content.overview = {{QStringLiteral("o"), QString::number(i), {}}};
        session.setSnapshot(snapshot);
    }
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(model.summaries().value(path(QStringLiteral("indexed.md"))).content.overview.first().text,
              QStringLiteral("9"));

    // A record not listed yet, ten times during a reload: one more reload at most.
    auto held = model.reload();
    // The reload started above is now held at the gate.
    ASSERT_TRUE(waitUntil([&] { return listings == 2; }));
    // A fresh recordID with no transcript name, so it matches no listed record.
    snapshot.document = RecordFolder::document(Status::active, false);
    for (int i = 0; i < 10; ++i) {
        snapshot.pendingCount = i;
        session.setSnapshot(snapshot);
    }
    gated = false;
    gate.release(5);
    runTask(held);
    runTask(model.reload());
    // Counting the first reload, four is the bound; ten separate reloads would push the count past
    // it.
    EXPECT_LE(listings, 4); // the held one, one coalesced, the last explicit one
    // The unmatched document brings no file, so all seven fixture transcripts remain.
    EXPECT_EQ(model.files().size(), 7);
}

class RecordsRenameTest : public RecordsPageModelTest {};

TEST_F(RecordsRenameTest, RenamesTheRecordWithItsSidecar)
{
    const QString source = RecordFolder::write(folder, QStringLiteral("weekly.md"), "w", 0);
    const MeetingSummaryDocument doc = RecordFolder::saveSidecar(RecordFolder::document(Status::finished, true), source);
    RecordFolder::write(folder, QStringLiteral("other.md"), "o", 5);
    RecordsPageModel model(&session, services());
    runTask(model.reload());

    // The typed name is cleaned as in the rules test, which produces the double space.
    runTask(model.rename(TranscriptFile(source, {}), QStringLiteral("Q1/Q2: review")));
    const QString renamed = path(QStringLiteral("Q1 Q2  review.md"));
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(source));
    // The sidecar is found at the new transcript path under the same recordID, and its stored
    // transcript name was rewritten.
    const auto sidecar = SummaryJSON::read<MeetingSummaryDocument>(
        RecordFolder::read(MeetingRecordFiles::sidecarPath(renamed, doc.recordID)));
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->transcriptFileName, QStringLiteral("Q1 Q2  review.md"));
    // Selection, preview and the summary all follow the renamed path.
    EXPECT_EQ(model.selection(), QSet<QString>{renamed});
    EXPECT_EQ(model.previewSelection(), renamed);
    EXPECT_EQ(model.summaries().value(renamed).recordID, doc.recordID);
    EXPECT_EQ(model.operationError(), std::nullopt);
}

TEST_F(RecordsRenameTest, NamesThatChangeNothingOrCollide)
{
    const QString source = RecordFolder::write(folder, QStringLiteral("weekly.md"), "w", 0);
    const QString other = RecordFolder::write(folder, QStringLiteral("other.md"), "o", 5);
    RecordsPageModel model(&session, services());
    runTask(model.reload());
    const TranscriptFile record(source, {});

    // Each of these cleans to the current name or to nothing, which is a silent no-op and not an
    // error.
    for (const char* typed : {"weekly/", "  weekly  ", "", "\t"}) {
        runTask(model.rename(record, QString::fromLatin1(typed)));
        EXPECT_TRUE(QFileInfo::exists(source)) << typed;
        EXPECT_EQ(model.operationError(), std::nullopt) << typed;
    }

    // other.md exists, so the rename is refused with an error naming it, and neither file's
    // contents change.
    runTask(model.rename(record, QStringLiteral("other")));
    EXPECT_EQ(model.operationError(), std::optional(QStringLiteral("已有同名记录：other.md")));
    EXPECT_EQ(RecordFolder::read(source), "w");
    EXPECT_EQ(RecordFolder::read(other), "o");
    // Cleared so the next checks start with no error.
    model.clearOperationError();

    // A typed .md is kept and another is added; renaming the previewed record keeps it previewed
    // under its new name.
    runTask(model.rename(record, QStringLiteral("x.md")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("x.md.md"))));
    runTask(model.rename(TranscriptFile(path(QStringLiteral("x.md.md")), {}), QStringLiteral(".hidden")));
    EXPECT_TRUE(namesOf(model.files()).contains(QStringLiteral(".hidden.md")));
    EXPECT_EQ(model.previewSelection(), path(QStringLiteral(".hidden.md")));
}

TEST_F(RecordsRenameTest, BusyRecordsAreRefused)
{
    const QString writing = RecordFolder::write(folder, QStringLiteral("live.md"), "l", 0);
    const QString summarised = RecordFolder::write(folder, QStringLiteral("summarised.md"), "s", 1);
    const MeetingSummaryDocument doc = RecordFolder::saveSidecar(RecordFolder::document(Status::failed, true), summarised);
    RecordsPageModel model(&session, services());
    runTask(model.reload());
    // Set after reload, so the refusals come from checks made when each operation runs.
    session.writing = writing;
    // summarised.md counts as busy through its sidecar's recordID, not through its path.
    session.busy = {doc.recordID};

    runTask(model.rename(TranscriptFile(writing, {}), QStringLiteral("new name")));
    EXPECT_EQ(model.operationError(), std::optional(QStringLiteral("这条记录正在使用中，稍后再试。")));
    model.clearOperationError();
    // Both records are busy, so neither is trashed; the error adds each refused file name on its
    // own line.
    runTask(model.deleteRecords({TranscriptFile(writing, {}), TranscriptFile(summarised, {})}));
    EXPECT_TRUE(QFileInfo::exists(writing));
    EXPECT_TRUE(QFileInfo::exists(summarised));
    EXPECT_EQ(model.operationError(),
              std::optional(QStringLiteral("这条记录正在使用中，稍后再试。\nlive.md\nsummarised.md")));
}

class RecordsTrashTest : public RecordsPageModelTest {
protected:
    // Trash under the temporary data home, with files and info subfolders as in the freedesktop
    // trash layout.
    QString trashFiles() const { return tempHome.dataHome() + QStringLiteral("/Trash/files"); }
    QString trashInfo() const { return tempHome.dataHome() + QStringLiteral("/Trash/info"); }
};

TEST_F(RecordsTrashTest, MovesRecordsWithTheirSidecarsToTheTrash)
{
    const QString a = RecordFolder::write(folder, QStringLiteral("a.md"), "a", 0);
    const MeetingSummaryDocument doc = RecordFolder::saveSidecar(RecordFolder::document(Status::finished, true), a);
    const QString b = RecordFolder::write(folder, QStringLiteral("b.md"), "b", 1);
    RecordsPageModel model(&session, services());
    runTask(model.reload());
    ASSERT_EQ(model.previewSelection(), a);

    // The transcript and its sidecar each get a trashinfo entry, and the sidecar is stored under
    // its recordID name.
    runTask(model.deleteRecords({TranscriptFile(a, {})}));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/a.md")));
    EXPECT_TRUE(QFileInfo::exists(trashInfo() + QStringLiteral("/a.md.trashinfo")));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + QLatin1Char('/') + doc.recordID + QStringLiteral(".json")));
    EXPECT_TRUE(QFileInfo::exists(trashInfo() + QLatin1Char('/') + doc.recordID + QStringLiteral(".json.trashinfo")));
    EXPECT_FALSE(QFileInfo::exists(MeetingRecordFiles::sidecarPath(a, doc.recordID)));
    // The trashed preview moves to the first record the search shows.
    EXPECT_EQ(namesOf(model.files()), QStringList{QStringLiteral("b.md")});
    EXPECT_EQ(model.previewSelection(), b);
    EXPECT_EQ(model.selection(), QSet<QString>{b});
    EXPECT_EQ(model.operationError(), std::nullopt);

    // Two quick confirmations of the same record: the second finds nothing to do.
    auto first = model.deleteRecords({TranscriptFile(b, {})});
    // Both tasks are started before either runs; the second must find b already gone and report
    // nothing.
    auto second = model.deleteRecords({TranscriptFile(b, {})});
    runTask(first);
    runTask(second);
    EXPECT_EQ(model.operationError(), std::nullopt);
    EXPECT_TRUE(model.files().isEmpty());
}

TEST_F(RecordsTrashTest, OneFailingRecordOfThreeStaysSelectedAndIsNamed)
{
    RecordsPageServices s = services();
    // Throws only for b.md, so a and c are trashed normally.
    s.trashItem = [](const QString& p) -> std::optional<QString> {
        if (p.endsWith(QStringLiteral("/b.md")))
            throw MeetingRecordFileError(MeetingRecordFileError::Step::trash, p, QStringLiteral("refused"));
        return MeetingRecordFiles::trashTranscript(p);
    };
    const QString a = RecordFolder::write(folder, QStringLiteral("a.md"), "a", 0);
    const QString b = RecordFolder::write(folder, QStringLiteral("b.md"), "b", 1);
    const QString c = RecordFolder::write(folder, QStringLiteral("c.md"), "c", 2);
    const QString d = RecordFolder::write(folder, QStringLiteral("d.md"), "d", 3);
    RecordsPageModel model(&session, s);
    runTask(model.reload());
    // The preview is c, which will be trashed.
    model.setSelection({a, b, c});
    model.setPreviewSelection(c);

    runTask(model.deleteRecords(model.selectedFiles()));
    // Only the failing name is listed. b becomes both the selection and the preview, and d, never
    // selected, stays listed.
    EXPECT_EQ(model.operationError(), std::optional(QStringLiteral("以下记录无法删除：\nb.md")));
    EXPECT_EQ(model.selection(), QSet<QString>{b});
    EXPECT_EQ(model.previewSelection(), b);
    EXPECT_EQ(namesOf(model.files()), (QStringList{QStringLiteral("b.md"), QStringLiteral("d.md")}));
    // Cached text of a trashed record is dropped.
    EXPECT_FALSE(model.contents().contains(a));
}

TEST_F(RecordsTrashTest, ATranscriptThatStayedInTheTrashWithoutItsSidecarIsSaidSo)
{
    RecordsPageServices s = services();
    // The Trash takes the transcript but says nowhere, then refuses the sidecar.
    s.trashItem = [](const QString& p) -> std::optional<QString> {
        if (p.endsWith(QStringLiteral(".json")))
            throw MeetingRecordFileError(MeetingRecordFileError::Step::trash, p, QStringLiteral("refused"));
        MeetingRecordFiles::trashTranscript(p);
        return std::nullopt;
    };
    const QString a = RecordFolder::write(folder, QStringLiteral("a.md"), "a", 0);
    RecordFolder::saveSidecar(RecordFolder::document(Status::finished, true), a);
    RecordsPageModel model(&session, s);
    runTask(model.reload());

    runTask(model.deleteRecords({TranscriptFile(a, {})}));
    // The message says the transcript moved but its sidecar did not; the record still leaves the
    // list and the selection.
    EXPECT_EQ(model.operationError(), std::optional(QStringLiteral("已移到回收站，但总结文件没能一起移动：a.md")));
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_TRUE(model.selection().isEmpty());
}

TEST_F(RecordsTrashTest, AVanishedRecordIsNotReported)
{
    const QString a = RecordFolder::write(folder, QStringLiteral("a.md"), "a", 0);
    RecordsPageModel model(&session, services());
    runTask(model.reload());
    // Removed without the model knowing, so its list still holds a.
    QFile::remove(a);
    runTask(model.deleteRecords({TranscriptFile(a, {})}));
    // A record that is already gone counts as done, not as a failure.
    EXPECT_EQ(model.operationError(), std::nullopt);
    EXPECT_TRUE(model.files().isEmpty());
}

} // namespace
