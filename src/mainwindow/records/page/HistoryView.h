#pragma once
// The records page: "删除所选" and "打开文件夹", the search field, and either
// the empty folder's notice, the no-match notice, or the records list beside
// the summary preview of one record. It wraps RecordsPageModel (listing,
// search, retry set, rename and trash) and adds what a person sees and does:
// selection with the preview choice of HistoryPreview, the context menu,
// opening, revealing, the delete confirmation, the error alert and the
// summary re-run.
#include "mainwindow/records/RecordsPageModel.h"
#include "session/records/TranscriptFile.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CaptionState;
class MeetingSummaryDetailView;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class RecordsSessionLink;
class TranscriptList;
class TranscriptListSelectionAppearance;
class UnavailableNotice;
class VTButton;
class VTFocusOutline;

class HistoryView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        RecordsPageServices model;
        // The records folder ("打开文件夹", the empty state); CaptionState's by default.
        QString recordsFolder;
        // Shows a record in the file manager; FileManagerReveal on the session bus by default.
        std::function<void(const QString& path, QObject* context)> reveal;
        // The rename dialog: the typed text, or none when cancelled.
        std::function<std::optional<QString>(QWidget* parent, const QString& title)> askRename;
    };

    explicit HistoryView(CaptionState& state, QWidget* parent = nullptr);
    // `session` must outlive the page.
    HistoryView(RecordsSessionLink* session, Services services, QWidget* parent = nullptr);
    ~HistoryView() override;

    RecordsPageModel& model() { return *m_model; }

    // The records a context menu on the row of `path` acts on, and the menu
    // itself (the caller owns it; empty when no row was clicked).
    QList<TranscriptFile> menuTargets(const QString& path) const;
    QMenu* contextMenuFor(const QString& path);
    // The delete flow: asks to confirm moving `records` to the Trash.
    void askDeletion(const QList<TranscriptFile>& records);
    // Opens every record, in list order, with the desktop's default application.
    void openRecords(const QList<TranscriptFile>& records);

    // For tests and tools.
    VTButton* deleteSelectedButton() const { return m_deleteSelected; }
    VTButton* openFolderButton() const { return m_openFolder; }
    QLineEdit* searchField() const { return m_search; }
    TranscriptList* list() const { return m_list; }
    UnavailableNotice* emptyNotice() const { return m_empty; }
    UnavailableNotice* noMatchNotice() const { return m_noMatch; }
    QWidget* currentContent() const;
    MeetingSummaryDetailView* preview() const { return m_preview; }
    VTFocusOutline* listOutline() const { return m_outline; }
    QMessageBox* confirmation() const { return m_confirmation; }
    QMessageBox* errorAlert() const { return m_errorAlert; }
    QList<TranscriptFile> pendingDeletions() const { return m_pendingDeletions; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void refreshList();
    void refreshPreview();
    void refreshRetry();
    void refreshBusy();
    void selectionEdited(const QSet<QString>& selection);
    void queryEdited();
    void showOperationError();
    void openRecordsFolder();
    bool canRetry(const QString& path) const;
    void retry(const QString& path);
    QList<QString> shownPaths() const;

    std::unique_ptr<RecordsSessionLink> m_ownedSession;
    QPointer<RecordsSessionLink> m_session;
    Services m_services;
    std::unique_ptr<RecordsPageModel> m_model;

    VTButton* m_deleteSelected = nullptr;
    VTButton* m_openFolder = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_content = nullptr;
    UnavailableNotice* m_empty = nullptr;
    UnavailableNotice* m_noMatch = nullptr;
    QSplitter* m_split = nullptr;
    QWidget* m_listHolder = nullptr;
    TranscriptList* m_list = nullptr;
    TranscriptListSelectionAppearance* m_listAppearance = nullptr;
    VTFocusOutline* m_outline = nullptr;
    QWidget* m_previewHolder = nullptr;
    MeetingSummaryDetailView* m_preview = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_errorAlert;
    QList<TranscriptFile> m_pendingDeletions;
};
