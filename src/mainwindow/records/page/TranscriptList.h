#pragma once
// The records list: one TranscriptRow per shown record, several rows
// selectable (click, Ctrl-click, Shift-click, the keys). Each item carries the
// record's path, its title (the accessible text) and its row identifier;
// Qt 6.4 has no per-item accessibility identifier, so the identifier is also
// the row widget's objectName.
//
// It reports a user's change of the selection, the primary action (double
// click or Return) on a row, the Delete key, and a context-menu request on a
// row (none when the pointer is over no row).
#include "session/records/TranscriptFile.h"

#include <QListWidget>
#include <QSet>

class TranscriptRow;

class TranscriptList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int IdentifierRole = Qt::UserRole + 2;

    explicit TranscriptList(QWidget* parent = nullptr);

    // Rebuilds the rows when the records differ from those shown.
    void setRecords(const QList<TranscriptFile>& records);
    QList<TranscriptFile> records() const { return m_records; }
    // Marks the rows of `paths` selected, without reporting a change.
    void showSelection(const QSet<QString>& paths);
    QSet<QString> selectedPaths() const;
    void setBusy(const std::function<bool(const QString&)>& isBusy);

    TranscriptRow* rowOf(const QString& path) const;
    QList<TranscriptRow*> rows() const;

Q_SIGNALS:
    void selectionEdited(const QSet<QString>& selection);
    void primaryAction(const QString& path);
    void deleteKeyPressed();
    void menuRequested(const QString& path, const QPoint& globalPos);
    void rowDeleteRequested(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fitRows();
    QString pathAt(const QPoint& viewportPos) const;

    QList<TranscriptFile> m_records;
    bool m_applying = false;
};
