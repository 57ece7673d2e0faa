#pragma once
// The box of the newest meeting records on the home page: up to `limit` rows
// of title, age and an "打开" button that opens the transcript in the desktop's
// default application; with no record, where records will be saved.
//
// The records folder is listed on a worker when the box is made and again after
// every transcript write (the session's transcriptDiskRevision); a listing that
// a newer one overtook, or that ends after the box is gone, is dropped. The
// ages count on the session's clock, refreshed each minute. Main thread.
#include "foundation/Generation.h"
#include "session/records/TranscriptFile.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class CaptionState;
class QVBoxLayout;
class VTButton;
class VTLabel;

class RecentTranscripts : public QWidget {
    Q_OBJECT
public:
    // Lists a records folder; runs on a worker thread.
    using Lister = std::function<QList<TranscriptFile>(const QString& folder)>;
    // Opens a transcript; the desktop's default application when none is set.
    using Opener = std::function<void(const QUrl& file)>;

    // `lister` defaults to loadTranscripts().
    RecentTranscripts(CaptionState& state, int limit, Lister lister = {}, QWidget* parent = nullptr);

    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The whole listing of the last load, newest first.
    QList<TranscriptFile> files() const { return m_files; }
    // Loads finished so far.
    int loadCount() const { return m_loadCount; }
    int rowCount() const { return int(m_rows.size()); }
    VTLabel* titleAt(int row) const { return m_rows.at(row).title; }
    VTLabel* ageAt(int row) const { return m_rows.at(row).age; }
    VTButton* openButtonAt(int row) const { return m_rows.at(row).open; }
    // The text shown while there is no record.
    VTLabel* emptyText() const { return m_empty; }

Q_SIGNALS:
    // A listing reached the box.
    void loaded();

private:
    struct Row {
        TranscriptFile file;
        VTLabel* title;
        VTLabel* age;
        VTButton* open;
    };

    QCoro::Task<> load();
    QCoro::Task<> countAges(Generation::Ticket alive);
    void rebuild();
    void refreshAges();

    QPointer<CaptionState> m_state;
    int m_limit;
    Lister m_lister;
    Opener m_opener;
    QList<TranscriptFile> m_files;
    int m_loadCount = 0;
    QList<Row> m_rows;
    QVBoxLayout* m_content;
    QWidget* m_rowsHolder;
    VTLabel* m_empty;
    Generation m_loads;
    Generation m_life; // never advanced: its tickets go stale with the box
};
