/*
 * Builds the records page widgets around a RecordsPageModel: the delete and open-folder buttons,
 * the search field, and a stack showing an empty notice, a no-match notice, or the list beside a
 * summary preview. Edits in the list and the search go to the model. The model's signals then
 * redraw the list, choose the visible page and rebuild the preview. Context menus, confirmations
 * and error alerts are opened here, and their results are turned into model calls. Every show
 * starts a reload.
 */
#include "mainwindow/records/page/HistoryView.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusRing.h"
#include "mainwindow/records/CaptionStateRecordsLink.h"
#include "mainwindow/records/page/RenameRecordDialog.h"
#include "mainwindow/records/page/FileManagerReveal.h"
#include "mainwindow/records/page/HistoryPreview.h"
#include "mainwindow/records/page/RecordMenuPlan.h"
#include "mainwindow/records/page/TranscriptList.h"
#include "mainwindow/records/page/TranscriptListSelectionAppearance.h"
#include "session/CaptionState.h"
#include "summaries/views/MeetingSummaryDetailView.h"
#include "summaries/views/RecordGlyphs.h"
#include "summaries/views/UnavailableNotice.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Widths in pixels. The list bounds apply to the list itself; its holder adds listMargin on each
// side.
constexpr int listMargin = 4;
constexpr int listMinimum = 160;
constexpr int listIdeal = 196;
constexpr int listMaximum = 260;
constexpr int previewMinimum = 280;

// recordsFolder is resolved before the listing is built, so the list and the open-folder button
// use the same folder.
HistoryView::Services withDefaults(HistoryView::Services services)
{
    if (services.recordsFolder.isEmpty())
        services.recordsFolder = CaptionState::transcriptDir();
    if (!services.model.listRecords) {
        services.model.listRecords = [folder = services.recordsFolder] { return loadTranscripts(folder); };
    }
    if (!services.reveal)
        services.reveal = [](const QString& path, QObject* context) { FileManagerReveal().reveal(path, context); };
    if (!services.askRename)
        services.askRename = [](QWidget* parent, const QString& title) { return RenameRecordDialog::ask(parent, title); };
    return services;
}

// Draws a 28 by 28 pixmap at device pixel ratio 2, which gives a 14 by 14 point glyph. The colour
// is resolved now, so the icon is rebuilt whenever the appearance changes.
QIcon trashIcon(const QWidget* appearanceSource)
{
    QPixmap pixmap(QSize(28, 28));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    RecordGlyphs::paint(painter, QStringLiteral("trash"), QRectF(0, 0, 14, 14),
                        VTColor::textPrimary().resolve(appearanceSource));
    return QIcon(pixmap);
}

} // namespace

HistoryView::HistoryView(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_ownedSession(std::make_unique<CaptionStateRecordsLink>(&state))
    , m_session(m_ownedSession.get())
    , m_services(withDefaults({}))
    , m_model(std::make_unique<RecordsPageModel>(m_ownedSession.get(), m_services.model))
{
    build();
}

HistoryView::HistoryView(RecordsSessionLink* session, Services services, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_services(withDefaults(std::move(services)))
    , m_model(std::make_unique<RecordsPageModel>(session, m_services.model))
{
    build();
}

HistoryView::~HistoryView()
{
    if (m_listAppearance)
        m_listAppearance->retire();
    delete m_confirmation;
    delete m_errorAlert;
}

void HistoryView::build()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(32, 0, 32, 32);
    page->setSpacing(14);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_deleteSelected = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("删除所选")));
    m_deleteSelected->setIcon(trashIcon(this));
    m_deleteSelected->setIconSize(QSize(14, 14));
    m_deleteSelected->setEnabled(false);
    // Deletes the selected files in list order through the confirmation dialog.
    connect(m_deleteSelected, &VTButton::clicked, this, [this] { askDeletion(m_model->selectedFiles()); });
    actions->addWidget(m_deleteSelected);
    m_openFolder = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("打开文件夹")));
    connect(m_openFolder, &VTButton::clicked, this, &HistoryView::openRecordsFolder);
    actions->addWidget(m_openFolder);
    page->addLayout(actions);

    m_search = new QLineEdit;
    m_search->setPlaceholderText(L10n::tr(QStringLiteral("搜索标题或内容")));
    m_search->setAccessibleName(L10n::tr(QStringLiteral("搜索标题或内容")));
    m_search->setMaximumWidth(320);
    m_search->setClearButtonEnabled(true);
    VTFocusRing::attach(m_search, 6);
    // The model emits queryChanged only for a changed text, and queryEdited reacts to it.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->setQuery(text); });
    page->addWidget(m_search);

    m_content = new QStackedWidget;
    m_empty = new UnavailableNotice(QStringLiteral("doc.text"), L10n::tr(QStringLiteral("还没有会议记录")),
                                    L10n::tr(QStringLiteral("停止字幕时会自动保存到「%@」。"),
                                             {QDir::toNativeSeparators(m_services.recordsFolder)}));
    // Its title is set in refreshList, from the trimmed query.
    m_noMatch = new UnavailableNotice(QStringLiteral("magnifyingglass"), QString());
    m_content->addWidget(m_empty);
    m_content->addWidget(m_noMatch);

    m_split = new QSplitter(Qt::Horizontal);
    m_split->setChildrenCollapsible(false);
    m_listHolder = new QWidget;
    auto* listLayout = new QVBoxLayout(m_listHolder);
    listLayout->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    m_list = new TranscriptList;
    listLayout->addWidget(m_list);
    // Holder bounds including margins: 168 to 268 pixels.
    m_listHolder->setMinimumWidth(listMinimum + 2 * listMargin);
    m_listHolder->setMaximumWidth(listMaximum + 2 * listMargin);
    m_split->addWidget(m_listHolder);
    m_previewHolder = new QWidget;
    m_previewHolder->setMinimumWidth(previewMinimum);
    auto* previewLayout = new QVBoxLayout(m_previewHolder);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_split->addWidget(m_previewHolder);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // Initial sizes of 204 and 600 pixels; the splitter keeps them within each side's minimum and
    // maximum.
    m_split->setSizes({listIdeal + 2 * listMargin, 600});
    // Stays hidden until refreshPreview finds a previewed record.
    m_previewHolder->hide();
    m_content->addWidget(m_split);
    page->addWidget(m_content, 1);

    m_outline = new VTFocusOutline(m_list, 6, false);
    m_listAppearance = new TranscriptListSelectionAppearance(
        m_list, L10n::tr(QStringLiteral("记录列表")), [outline = QPointer<VTFocusOutline>(m_outline)](bool focused) {
            if (outline)
                outline->setActive(focused);
        });

    connect(m_list, &TranscriptList::selectionEdited, this, &HistoryView::selectionEdited);
    connect(m_list, &TranscriptList::primaryAction, this,
            [this](const QString& path) { openRecords(menuTargets(path)); });
    connect(m_list, &TranscriptList::deleteKeyPressed, this, [this] { askDeletion(m_model->selectedFiles()); });
    // A busy row's delete request is ignored, with no message.
    connect(m_list, &TranscriptList::rowDeleteRequested, this, [this](const QString& path) {
        for (const TranscriptFile& file : m_model->files()) {
            if (file.path == path && !m_model->isBusy(path))
                askDeletion({file});
        }
    });
    // A menu with no entries is deleted straight away instead of popping up empty; a shown menu
    // deletes itself on close.
    connect(m_list, &TranscriptList::menuRequested, this, [this](const QString& path, const QPoint& at) {
        QMenu* menu = contextMenuFor(path);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(at);
    });

    connect(m_model.get(), &RecordsPageModel::filesChanged, this, &HistoryView::refreshList);
    connect(m_model.get(), &RecordsPageModel::queryChanged, this, &HistoryView::queryEdited);
    // The list's selection marks and the delete button follow every change to the model's
    // selection.
    connect(m_model.get(), &RecordsPageModel::selectionChanged, this, [this] {
        m_list->showSelection(m_model->selection());
        m_deleteSelected->setEnabled(!m_model->selectedFiles().isEmpty());
    });
    connect(m_model.get(), &RecordsPageModel::previewSelectionChanged, this, &HistoryView::refreshPreview);
    connect(m_model.get(), &RecordsPageModel::summariesChanged, this, &HistoryView::refreshPreview);
    connect(m_model.get(), &RecordsPageModel::busyChanged, this, &HistoryView::refreshBusy);
    connect(m_model.get(), &RecordsPageModel::operationErrorChanged, this, &HistoryView::showOperationError);
    // A change in what the session allows only updates the preview's retry button.
    if (m_session)
        connect(m_session, &RecordsSessionLink::summaryRetryChanged, this, &HistoryView::refreshRetry);
    refreshList();
}

bool HistoryView::event(QEvent* event)
{
    // Both an appearance change and the first polish recolour the trash icon and the search
    // field's palette in all three colour groups.
    if (event->type() == VTAppearance::changeEventType() || event->type() == QEvent::Polish) {
        m_deleteSelected->setIcon(trashIcon(this));
        QPalette palette = m_search->palette();
        // The border is drawn a shade darker than the window colour, which
        // on the dark surface would vanish: there it is the tertiary grey.
        const bool dark = VTAppearance::of(this) == VTAppearanceMode::Dark;
        const QColor border = (dark ? VTColor::textTertiary() : VTColor::surfaceBase()).resolve(this);
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Window, border);
            palette.setColor(group, QPalette::Base, VTColor::surfaceRaised().resolve(this));
            palette.setColor(group, QPalette::Text, VTColor::textPrimary().resolve(this));
            palette.setColor(group, QPalette::PlaceholderText, VTColor::textSecondary().resolve(this));
        }
        m_search->setPalette(palette);
    }
    return QWidget::event(event);
}

void HistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every time the page is shown the folder is read again; the returned task is not awaited.
    m_model->reload(); // started; the page shows its results when they come
}

QWidget* HistoryView::currentContent() const
{
    return m_content->currentWidget();
}

QList<QString> HistoryView::shownPaths() const
{
    QList<QString> paths;
    for (const TranscriptFile& file : m_model->shown())
        paths.append(file.path);
    return paths;
}

// Chooses the visible page. No files at all shows the empty notice, files with none matching shows
// the no-match notice, and anything else shows the list.
void HistoryView::refreshList()
{
    const QList<TranscriptFile> shown = m_model->shown();
    m_list->setRecords(shown);
    m_list->showSelection(m_model->selection());
    refreshBusy();
    if (m_model->files().isEmpty()) {
        m_content->setCurrentWidget(m_empty);
    } else if (shown.isEmpty()) {
        m_noMatch->setTitle(L10n::tr(QStringLiteral("没有找到“%@”"), {m_model->query().trimmed()}));
        m_content->setCurrentWidget(m_noMatch);
    } else {
        m_content->setCurrentWidget(m_split);
    }
    m_deleteSelected->setEnabled(!m_model->selectedFiles().isEmpty());
    refreshPreview();
}

// The preview is chosen from the old and new selection in shown order. Example: a previewed and
// selected, then a Ctrl-click adds b, so b is the first added id and becomes the preview.
void HistoryView::selectionEdited(const QSet<QString>& selection)
{
    const QSet<QString> old = m_model->selection();
    const std::optional<QString> preview =
        HistoryPreview::selectedID(m_model->previewSelection(), old, selection, shownPaths());
    m_model->setSelection(selection);
    m_model->setPreviewSelection(preview);
}

void HistoryView::queryEdited()
{
    const QList<QString> shown = shownPaths();
    // Selected rows that the search now hides are deselected.
    const QSet<QString> trimmed = m_model->selection() & QSet<QString>(shown.cbegin(), shown.cend());
    m_model->setSelection(trimmed);
    // Passing the trimmed set as both old and new means no row counts as added. The preview
    // therefore stays if it is still shown and selected, and otherwise moves to the first shown
    // selected row.
    m_model->setPreviewSelection(HistoryPreview::selectedID(m_model->previewSelection(), trimmed, trimmed, shown));
    refreshList();
}

// Finds the previewed path among the listed files. The same view is kept for the same record and
// only gets the new document and retry state. A different record gets a new view.
void HistoryView::refreshPreview()
{
    const std::optional<QString> path = m_model->previewSelection();
    std::optional<TranscriptFile> record;
    if (path) {
        for (const TranscriptFile& file : m_model->files()) {
            if (file.path == *path)
                record = file;
        }
    }
    if (!record) {
        if (m_preview) {
            delete m_preview;
            m_preview = nullptr;
        }
        m_previewHolder->hide();
        return;
    }
    const auto found = m_model->summaries().constFind(record->path);
    std::optional<MeetingSummaryDocument> document;
    if (found != m_model->summaries().cend())
        document = *found;
    if (m_preview && m_preview->transcript().path != record->path) {
        delete m_preview;
        m_preview = nullptr;
    }
    if (!m_preview) {
        // A new view per record: its unfolded sources start folded.
        m_preview = new MeetingSummaryDetailView(*record, document, canRetry(record->path),
                                                 [this, recordPath = record->path] { retry(recordPath); });
        m_previewHolder->layout()->addWidget(m_preview);
    } else {
        m_preview->setDocument(document);
        m_preview->setCanRetry(canRetry(record->path));
    }
    m_previewHolder->show();
}

// Both must agree: the model marks the summary retryable, and the session says it would re-run
// that record id now.
bool HistoryView::canRetry(const QString& path) const
{
    if (!m_session || !m_model->retryableSummaryPaths().contains(path))
        return false;
    const auto found = m_model->summaries().constFind(path);
    return found != m_model->summaries().cend() && m_session->canRetrySummary(found->recordID);
}

void HistoryView::retry(const QString& path)
{
    // Looked up again now: the document may have changed or gone since the
    // button was drawn.
    const auto found = m_model->summaries().constFind(path);
    if (!m_session || found == m_model->summaries().cend())
        return;
    const MeetingSummaryDocument document = *found;
    m_session->retrySummary(document, path);
}

void HistoryView::refreshRetry()
{
    if (m_preview)
        m_preview->setCanRetry(canRetry(m_preview->transcript().path));
}

void HistoryView::refreshBusy()
{
    // The list receives a predicate, so it asks the model about each row when it needs the answer.
    m_list->setBusy([this](const QString& path) { return m_model->isBusy(path); });
    refreshRetry();
}

QList<TranscriptFile> HistoryView::menuTargets(const QString& path) const
{
    return RecordMenuPlan::targets(m_model->shown(), m_model->selection(), path);
}

QMenu* HistoryView::contextMenuFor(const QString& path)
{
    auto* menu = new QMenu(this);
    menu->setToolTipsVisible(true);
    const QList<TranscriptFile> targets = menuTargets(path);
    // Rename and delete are disabled only when every target is busy; a mix of busy and idle
    // targets leaves them enabled.
    bool allBusy = !targets.isEmpty();
    for (const TranscriptFile& file : targets)
        allBusy = allBusy && m_model->isBusy(file.path);
    const QString busyText = L10n::tr(QStringLiteral("这条记录正在使用中，稍后再试。"));
    // The entries offered depend on how many records the menu acts on. Open, reveal and rename act
    // on the first target only.
    for (const RecordMenuPlan::Entry entry : RecordMenuPlan::entries(targets.size())) {
        if (entry == RecordMenuPlan::Entry::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(RecordMenuPlan::text(entry));
        const TranscriptFile first = targets.first();
        switch (entry) {
        case RecordMenuPlan::Entry::open:
            connect(action, &QAction::triggered, this, [this, first] { openRecords({first}); });
            break;
        case RecordMenuPlan::Entry::reveal:
            connect(action, &QAction::triggered, this, [this, first] { m_services.reveal(first.path, this); });
            break;
        case RecordMenuPlan::Entry::rename:
            action->setEnabled(!allBusy);
            connect(action, &QAction::triggered, this, [this, first] {
                const std::optional<QString> typed = m_services.askRename(this, first.title());
                if (typed)
                    m_model->rename(first, *typed);
            });
            break;
        case RecordMenuPlan::Entry::remove:
            action->setEnabled(!allBusy);
            connect(action, &QAction::triggered, this, [this, targets] { askDeletion(targets); });
            break;
        case RecordMenuPlan::Entry::separator:
            break;
        }
        if (!action->isEnabled())
            action->setToolTip(busyText);
    }
    return menu;
}

void HistoryView::openRecords(const QList<TranscriptFile>& records)
{
    // Each record opens with the desktop's default handler for its URL.
    for (const TranscriptFile& file : records)
        QDesktopServices::openUrl(file.url());
}

void HistoryView::openRecordsFolder()
{
    QDir().mkpath(m_services.recordsFolder); // a failure is ignored: the folder is opened all the same
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_services.recordsFolder));
}

void HistoryView::askDeletion(const QList<TranscriptFile>& records)
{
    if (records.isEmpty())
        return;
    // Kept in a member so the delete button reads the records at click time. A new request
    // replaces the previous confirmation and its records.
    m_pendingDeletions = records;
    delete m_confirmation;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("vt-records-delete-confirmation"));
    box->setWindowTitle(QStringLiteral("Vantorel"));
    box->setIcon(QMessageBox::Warning);
    box->setText(records.size() == 1 ? L10n::tr(QStringLiteral("删除这条会议记录？"))
                                     : L10n::tr(QStringLiteral("删除所选的 %@ 条会议记录？"), {records.size()}));
    box->setInformativeText(L10n::tr(QStringLiteral("删除后会移到回收站，可以恢复。")));
    QPushButton* remove = box->addButton(L10n::tr(QStringLiteral("删除")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(L10n::tr(QStringLiteral("取消")), QMessageBox::RejectRole);
    // Cancel is the default and the escape button, so neither Enter nor Escape deletes anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(remove, &QPushButton::clicked, this, [this] { m_model->deleteRecords(m_pendingDeletions); });
    connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    m_confirmation = box;
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once; the dialog is window-modal and deletes itself when finished.
    box->open();
}

void HistoryView::showOperationError()
{
    const std::optional<QString> error = m_model->operationError();
    // An empty error closes the alert. Closing it runs the finished handler, whose
    // clearOperationError then changes nothing, because the error is already gone.
    if (!error) {
        if (m_errorAlert)
            m_errorAlert->close();
        return;
    }
    if (!m_errorAlert) {
        auto* box = new QMessageBox(this);
        box->setObjectName(QStringLiteral("vt-records-error"));
        box->setWindowTitle(QStringLiteral("Vantorel"));
        box->setIcon(QMessageBox::Warning);
        box->setText(L10n::tr(QStringLiteral("无法修改记录")));
        box->addButton(L10n::tr(QStringLiteral("好")), QMessageBox::AcceptRole);
        // Every way of closing it clears the error. A later failure gets a new
        // alert at once, not this one that is about to go.
        connect(box, &QMessageBox::finished, this, [this, box] {
            if (m_errorAlert == box)
                m_errorAlert = nullptr;
            box->deleteLater();
            m_model->clearOperationError();
        });
        box->setWindowModality(Qt::WindowModal);
        m_errorAlert = box;
    }
    // An alert that is still open is reused, with only its detail text replaced by the new error.
    m_errorAlert->setInformativeText(*error);
    m_errorAlert->open();
}
