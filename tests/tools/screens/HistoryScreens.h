/*
 * Builds the records-page pictures for vt-screens by writing sample transcripts and summary
 * sidecars into temporary folders, then loading each folder into its own HistoryView and putting
 * that view into a state through a callback. writeRecords uses writeFile and writeSidecar to lay
 * down three markdown records and two JSON summaries with chosen modification times. page waits
 * for the model to reload before the callback runs. sheet returns only widgets: the session and
 * folders go into `keep`, which must outlive the grid. renameSheet draws the rename dialog
 * embedded in a page, captioned with its window title.
 */
#pragma once
// The records page in the states worth looking at, for vt-screens: a finished
// summary with its sources unfolded, a failed summary whose retry is not
// possible now, an empty records folder and a search without result. And the
// rename dialog ("rename-record") on a long and a short record title.
#include "foundation/ui/VTLabel.h"
#include "mainwindow/records/RecordsSessionLink.h"
#include "mainwindow/records/page/RenameRecordDialog.h"
#include "mainwindow/records/page/HistoryView.h"
#include "mainwindow/records/page/TranscriptList.h"
#include "foundation/ui/VTColor.h"
#include "summaries/model/SummaryJSON.h"
#include "summaries/views/MeetingSummaryDetailView.h"
#include "summaries/views/SourceChip.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <memory>

namespace history_screens {

// A session that is idle but may not re-run summaries (no consent).
class IdleSession final : public RecordsSessionLink {
public:
    // All three answers are empty whatever the page asks: no summary snapshot, no busy record IDs
    // and no transcript path being written.
    std::optional<MeetingSummaryCoordinatorSnapshot> summarySnapshot() const override { return std::nullopt; }
    QSet<QString> busyRecordIDs() const override { return {}; }
    QString writingTranscriptPath() const override { return {}; }
};

// Truncates any earlier file; returns false on an open error, on a short write, or when the
// modification time cannot be set.
inline bool writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Flushing first pushes the buffered bytes out; otherwise they would be written on close and
    // that write would replace the modification time just set.
    file.flush();
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// The sidecar goes to .vantorel-summaries/<recordID>.json under `folder`, stamped with the current
// UTC time; if SummaryJSON::write gives nothing, the short-circuit creates neither folder nor
// file.
inline bool writeSidecar(const QString& folder, MeetingSummaryDocument document)
{
    const QDir dir(folder);
    const std::optional<QByteArray> json = SummaryJSON::write(document);
    return json && dir.mkpath(QStringLiteral(".vantorel-summaries"))
        && writeFile(dir.filePath(QStringLiteral(".vantorel-summaries/") + document.recordID + QStringLiteral(".json")),
                     *json, QDateTime::currentDateTimeUtc());
}

// Three records: a finished summary (newest), a failed one, one without.
inline bool writeRecords(const QString& folder)
{
    const QDir dir(folder);
    // Transcript times count back from base: the finished record gets base, the failed one three
    // days earlier and "1:1" five days earlier, so the finished record is the newest.
    const QDateTime base(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    const QString finishedName = QStringLiteral("2026-12-14 09-30 产品周会：发布计划与第三季度数字的复盘和下一步安排.md");
    const QString failedName = QStringLiteral("2026-12-11 15-00 Design review.md");
    // The first failed write stops the rest and returns false, leaving any files already written
    // in place.
    if (!writeFile(dir.filePath(finishedName), "# 产品周会\n", base)
        || !writeFile(dir.filePath(failedName), "# Design review\n", base.addDays(-3))
        || !writeFile(dir.filePath(QStringLiteral("2026-12-09 11-00 1:1.md")), "# 1:1\n", base.addDays(-5)))
        return false;

    // A source segment from an id, an offset and its quoted text, decoded as UTF-8 so the Chinese
    // quotes keep their characters.
    const auto segment = [](const char* id, qint64 at, const char* text) {
        return SummarySourceSegment{QString::fromLatin1(id), at, QString::fromUtf8(text)};
    };
    MeetingSummaryDocument finished;
    // A fresh lowercase UUID without braces on each run; the sidecar file is named after it and
    // reaches its transcript only through transcriptFileName.
    finished.recordID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    finished.transcriptFileName = finishedName;
    finished.status = MeetingSummaryStatus::finished;
    finished.isFinal = true;
    finished.updatedAt = base;
    // The source index is keyed by segment id; the items below cite these same ids with the same
    // offsets (95, 3725, 360000).
    for (const auto& s : {segment("s1", 95, "我们把发布日期定在一月十五号，前提是测试在月底前完成。"),
                          segment("s2", 3725, "第三季度的活跃用户比上季度多了百分之十二。"),
                          segment("s3", 360000, "设计稿下周一之前给到开发。")})
        finished.sourceIndex.insert(s.id, s);
    finished.content.overview = {{QStringLiteral("o1"), QStringLiteral("每周同步：发布计划与第三季度数字。"),
                                  {{QStringLiteral("s1"), 95}, {QStringLiteral("s2"), 3725}}}};
    finished.content.decisions = {{QStringLiteral("d1"), QStringLiteral("发布日期定在一月十五号。"),
                                   {{QStringLiteral("s1"), 95}}}};
    // The second action item has no owner (std::nullopt) and cites no source, and its text holds a
    // literal <b> tag.
    finished.content.actionItems = {
        {QStringLiteral("a1"), QStringLiteral("交付设计稿"), QStringLiteral("王芳"), QStringLiteral("下周一"),
         {{QStringLiteral("s3"), 360000}}},
        {QStringLiteral("a2"), QStringLiteral("<b>x</b> 标签按原文显示"), std::nullopt, QStringLiteral("月底"), {}}};
    finished.content.openQuestions = {{QStringLiteral("q1"), QStringLiteral("是否需要灰度发布？"),
                                       {{QStringLiteral("s1"), 95}}}};

    // The failed summary is not marked final and cites a single segment; the third record, "1:1",
    // gets no sidecar at all.
    MeetingSummaryDocument failed;
    failed.recordID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    failed.transcriptFileName = failedName;
    failed.status = MeetingSummaryStatus::failed;
    failed.updatedAt = base;
    failed.sourceIndex.insert(QStringLiteral("s1"), segment("s1", 0, "Let's look at the mock-ups."));
    // Both sidecars must be written; the finished one goes first, so a failure on the second
    // leaves the first on disk.
    return writeSidecar(folder, finished) && writeSidecar(folder, failed);
}

// The window's background under a page.
class PageBackdrop : public QWidget {
protected:
    // Paints the surface base colour as resolved for this widget's appearance, behind whatever the
    // page leaves unpainted.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this)); }
};

// One page of the sheet, loaded, with a 16 px strip above it as the window's header would leave.
inline QWidget* page(RecordsSessionLink* session, const QString& folder, const std::function<void(HistoryView*)>& set)
{
    HistoryView::Services services;
    services.recordsFolder = folder;
    auto* backdrop = new PageBackdrop;
    auto* layout = new QVBoxLayout(backdrop);
    // The 16 px top margin leaves the strip; the fixed 760 x 500 size includes it.
    layout->setContentsMargins(0, 16, 0, 0);
    auto* view = new HistoryView(session, services);
    layout->addWidget(view);
    backdrop->setFixedSize(760, 500);
    // QCoro::waitFor blocks until the model's reload finishes, so `set` sees the loaded file list
    // rather than one that may still be empty.
    QCoro::waitFor(view->model().reload());
    set(view);
    return backdrop;
}

// The four states in a 2 x 2 grid. `keep` holds the folders and the session.
inline QWidget* sheet(std::vector<std::shared_ptr<void>>& keep)
{
    // The views receive the raw session pointer, and QTemporaryDir deletes its folder when
    // destroyed, so `keep` must hold all three for as long as the grid lives.
    auto session = std::make_shared<IdleSession>();
    auto records = std::make_shared<QTemporaryDir>();
    auto empty = std::make_shared<QTemporaryDir>();
    keep.insert(keep.end(), {session, records, empty});
    // On failure nullptr is returned, but the session and both folders already sit in `keep`.
    if (!records->isValid() || !empty->isValid() || !writeRecords(records->path()))
        return nullptr;
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page(session.get(), records->path(),
                           [](HistoryView* view) {
                               if (MeetingSummaryDetailView* preview = view->preview()) {
                                   const QList<SourceChip*> chips = preview->chips();
                                   // Clicks the second chip and the second-to-last; with five
                                   // chips, for example, those are indexes 1 and 3.
                                   if (chips.size() > 2) {
                                       chips[1]->click();
                                       chips[chips.size() - 2]->click();
                                   }
                               }
                           }),
                      0, 0);
    layout->addWidget(page(session.get(), records->path(),
                           [](HistoryView* view) {
                               const QList<TranscriptFile> files = view->model().files();
                               if (files.size() > 1) {
                                   // Selects and previews the second file in the model's order,
                                   // addressed by its path.
                                   view->model().setSelection({files[1].path});
                                   view->model().setPreviewSelection(files[1].path);
                               }
                           }),
                      0, 1);
    // The empty temporary folder gives the page with no records.
    layout->addWidget(page(session.get(), empty->path(), [](HistoryView*) {}), 1, 0);
    // A search term that appears in none of the sample file names or texts.
    layout->addWidget(page(session.get(), records->path(),
                           [](HistoryView* view) { view->searchField()->setText(QStringLiteral("预算")); }),
                      1, 1);
    return grid;
}

// Page id under which the tool shows the rename sheet.
inline const QString renamePage = QStringLiteral("rename-record");

// The rename dialog as its window shows it, under a strip with its window
// title where the window manager draws it.
inline QWidget* renameDialogFrame(const QString& title)
{
    auto* frame = new PageBackdrop;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* dialog = new RenameRecordDialog(title);
    // Qt::Widget turns the dialog into an ordinary child laid out in the column instead of a
    // top-level window, and NonModal keeps it from blocking input elsewhere.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setWindowModality(Qt::NonModal);
    // The bold, centred label reads the dialog's own window title and sits where a window manager
    // draws the title bar.
    auto* caption = new VTLabel(dialog->windowTitle(), VTColor::textSecondary());
    caption->setAlignment(Qt::AlignCenter);
    caption->setContentsMargins(8, 6, 8, 6);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    column->addWidget(caption);
    column->addWidget(dialog);
    return frame;
}

// The dialog on the longest sample record's title and on a short one.
inline QWidget* renameSheet()
{
    auto* sheet = new PageBackdrop;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // The titles are the longest and shortest sample record names without ".md"; left alignment
    // keeps each frame at its own width, and the closing stretch takes the spare height below
    // them.
    column->addWidget(renameDialogFrame(QStringLiteral("2026-12-14 09-30 产品周会：发布计划与第三季度数字的复盘和下一步安排")),
                      0, Qt::AlignLeft);
    column->addWidget(renameDialogFrame(QStringLiteral("2026-12-09 11-00 1:1")), 0, Qt::AlignLeft);
    column->addStretch(1);
    return sheet;
}

} // namespace history_screens
