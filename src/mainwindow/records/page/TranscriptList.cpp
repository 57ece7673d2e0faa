/*
 * Drives a QListWidget whose items carry each record's path and identifier and whose cells hold
 * TranscriptRow widgets. setRecords rebuilds the items only when the paths or dates change, and it
 * carries the old selection across the rebuild; showSelection mirrors a selection set from
 * outside. The m_applying flag marks changes made by code, so the selection handler still updates
 * every row's look but emits selectionEdited only for the user's own edits. Key, double-click and
 * context-menu events become path-based signals, and fitRows sizes each item to its row widget at
 * the viewport's width.
 */
#include "mainwindow/records/page/TranscriptList.h"

#include "foundation/ui/VTColor.h"
#include "mainwindow/records/page/TranscriptRow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

TranscriptList::TranscriptList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setSpacing(0);
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    // Rows are separate widgets that do not follow item selection themselves, so their selected
    // look is pushed to them on every change.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < count(); ++i) {
            if (auto* row = qobject_cast<TranscriptRow*>(itemWidget(item(i))))
                row->setSelected(item(i)->isSelected());
        }
        if (!m_applying)
            Q_EMIT selectionEdited(selectedPaths());
    });
}

void TranscriptList::setRecords(const QList<TranscriptFile>& records)
{
    // Identity check: the count must match and so must the path and date at each index, so any
    // reordering or changed date rebuilds every row.
    bool same = records.size() == m_records.size();
    for (qsizetype i = 0; same && i < records.size(); ++i)
        same = records[i].path == m_records[i].path && records[i].date == m_records[i].date;
    if (same)
        return;
    // The selection is read before clear(), because clear() drops every item along with its
    // selection.
    const QSet<QString> selected = selectedPaths();
    // clear() and the per-item setSelected calls below would otherwise emit selectionEdited for
    // changes the user never made.
    m_applying = true;
    clear();
    m_records = records;
    for (const TranscriptFile& file : records) {
        auto* item = new QListWidgetItem(this);
        item->setData(Qt::DisplayRole, file.title());
        item->setData(Qt::ToolTipRole, file.title());
        item->setData(PathRole, file.path);
        item->setData(IdentifierRole, TranscriptRow::identifier(file));
        auto* row = new TranscriptRow(file);
        connect(row, &TranscriptRow::deleteRequested, this,
                [this, path = file.path] { Q_EMIT rowDeleteRequested(path); });
        setItemWidget(item, row);
        // A path that was selected before the rebuild stays selected, while selected paths that
        // left the list simply drop out.
        item->setSelected(selected.contains(file.path));
        row->setSelected(item->isSelected());
    }
    m_applying = false;
    // The new items only get their heights once their row widgets exist.
    fitRows();
}

void TranscriptList::showSelection(const QSet<QString>& paths)
{
    if (paths == selectedPaths())
        return;
    m_applying = true;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        it->setSelected(paths.contains(it->data(PathRole).toString()));
    }
    m_applying = false;
}

QSet<QString> TranscriptList::selectedPaths() const
{
    QSet<QString> paths;
    for (const QListWidgetItem* it : selectedItems())
        paths.insert(it->data(PathRole).toString());
    return paths;
}

void TranscriptList::setBusy(const std::function<bool(const QString&)>& isBusy)
{
    // When the callback is null, every row is marked not busy.
    for (TranscriptRow* row : rows())
        row->setBusy(isBusy && isBusy(row->file().path));
}

TranscriptRow* TranscriptList::rowOf(const QString& path) const
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(PathRole).toString() == path)
            return qobject_cast<TranscriptRow*>(itemWidget(item(i)));
    }
    return nullptr;
}

QList<TranscriptRow*> TranscriptList::rows() const
{
    QList<TranscriptRow*> result;
    for (int i = 0; i < count(); ++i) {
        if (auto* row = qobject_cast<TranscriptRow*>(itemWidget(item(i))))
            result.append(row);
    }
    return result;
}

QString TranscriptList::pathAt(const QPoint& viewportPos) const
{
    const QListWidgetItem* it = itemAt(viewportPos);
    return it ? it->data(PathRole).toString() : QString();
}

void TranscriptList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The current item wins; when there is none, the first entry of selectedItems() is used.
        if (const QListWidgetItem* current = currentItem())
            Q_EMIT primaryAction(current->data(PathRole).toString());
        else if (!selectedItems().isEmpty())
            Q_EMIT primaryAction(selectedItems().first()->data(PathRole).toString());
        event->accept();
        return;
    case Qt::Key_Delete:
        Q_EMIT deleteKeyPressed();
        event->accept();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

void TranscriptList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QString path = pathAt(event->position().toPoint());
    if (!path.isEmpty() && event->button() == Qt::LeftButton) {
        Q_EMIT primaryAction(path);
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void TranscriptList::contextMenuEvent(QContextMenuEvent* event)
{
    // The global position is mapped into viewport coordinates because itemAt expects them; an
    // empty path means the click landed on no row.
    const QPoint local = viewport()->mapFromGlobal(event->globalPos());
    Q_EMIT menuRequested(pathAt(local), event->globalPos());
    event->accept();
}

bool TranscriptList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        QPainter painter(viewport());
        // The fill runs before the base class paints the items, so the surface colour lies under
        // the rows, since the viewport's own autofill was turned off.
        painter.fillRect(viewport()->rect(), VTColor::surfaceRaised().resolve(this));
    }
    return QListWidget::viewportEvent(event);
}

void TranscriptList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    fitRows();
}

void TranscriptList::fitRows()
{
    const int width = viewport()->width();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        QWidget* row = itemWidget(it);
        if (!row)
            continue;
        // For a row whose hint is 56, a heightForWidth of 80 at this width gives the item 80,
        // while a heightForWidth of 40 is raised to the 56 floor.
        const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
        it->setSizeHint(QSize(width, qMax(height, row->sizeHint().height())));
    }
}
