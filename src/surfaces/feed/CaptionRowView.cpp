/*
 * Builds one row widget from a Row or a Pending value: a vertical layout of up to two
 * CaptionTextLine children, plus a 2-wide brand bar painted along the leading edge while the bar
 * flag is set. setRow and setPending reuse the existing line widgets when the same lines are
 * present and rebuild them only when one appears or disappears. A chunk row keeps its Row to
 * answer chunkId and to build its copy menu.
 */
#include "surfaces/feed/CaptionRowView.h"

#include "foundation/ui/VTColor.h"
#include "surfaces/feed/CaptionCopyMenu.h"
#include "surfaces/feed/CaptionTextLine.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QVBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}
} // namespace

CaptionRowView::CaptionRowView(const CaptionRowModel::Row& row, const CaptionFontFor& fontFor,
                               std::function<QString()> allTranslations, QWidget* parent)
    : QWidget(parent), m_bar(row.current), m_row(row), m_allTranslations(std::move(allTranslations))
{
    rowLayout(this);
    showLines(row.translation, row.source, fontFor);
}

CaptionRowView::CaptionRowView(const CaptionRowModel::Pending& pending, const CaptionFontFor& fontFor, QWidget* parent)
    : QWidget(parent), m_bar(true)
{
    rowLayout(this);
    showLines(pending.draft, pending.source, fontFor);
}

void CaptionRowView::setRow(const CaptionRowModel::Row& row, const CaptionFontFor& fontFor)
{
    // An equal Row leaves everything as it is; the pending block stores no Row, so setPending
    // always passes its lines on.
    if (m_row && *m_row == row)
        return;
    m_row = row;
    setBar(row.current);
    showLines(row.translation, row.source, fontFor);
}

void CaptionRowView::setPending(const CaptionRowModel::Pending& pending, const CaptionFontFor& fontFor)
{
    setBar(true);
    showLines(pending.draft, pending.source, fontFor);
}

void CaptionRowView::setBar(bool bar)
{
    if (bar == m_bar)
        return;
    m_bar = bar;
    // Only the 2-wide strip of the bar needs repainting.
    update(QRect(0, 0, 2, height()));
}

void CaptionRowView::showLines(const std::optional<CaptionRowModel::Line>& first,
                               const std::optional<CaptionRowModel::Line>& second, const CaptionFontFor& fontFor)
{
    // With the same lines present, the k-th line widget belongs to the k-th present line, because
    // lines() lists the direct children in the order they were added.
    if (first.has_value() == m_hasFirst && second.has_value() == m_hasSecond) {
        const QList<CaptionTextLine*> shown = lines();
        qsizetype k = 0;
        for (const auto* line : {&first, &second}) {
            if (*line)
                shown.at(k++)->setLine(**line, fontFor((*line)->fontSize, (*line)->weight));
        }
        return;
    }
    // Old lines are hidden and detached at once, so the layout and lines() drop them before the
    // new ones are added; their deletion is deferred.
    for (CaptionTextLine* line : lines()) {
        line->hide();
        line->setParent(nullptr);
        line->deleteLater();
    }
    m_hasFirst = first.has_value();
    m_hasSecond = second.has_value();
    addLine(first, fontFor);
    addLine(second, fontFor);
}

void CaptionRowView::addLine(const std::optional<CaptionRowModel::Line>& line, const CaptionFontFor& fontFor)
{
    if (!line)
        return;
    layout()->addWidget(new CaptionTextLine(*line, fontFor(line->fontSize, line->weight), this));
}

QList<CaptionTextLine*> CaptionRowView::lines() const
{
    return findChildren<CaptionTextLine*>(QString(), Qt::FindDirectChildrenOnly);
}

QMenu* CaptionRowView::makeMenu()
{
    // The pending block has no Row and so no menu; its context menu event goes to the base
    // handler.
    if (!m_row)
        return nullptr;
    return CaptionCopyMenu::rowMenu(m_row->copyTranslation, m_row->copySource,
                                    m_allTranslations ? m_allTranslations() : QString(), this);
}

void CaptionRowView::paintEvent(QPaintEvent*)
{
    if (!m_bar)
        return;
    QPainter(this).fillRect(QRectF(0, 0, 2, height()), VTColor::brand().resolve(this));
}

void CaptionRowView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu();
    if (!menu)
        return QWidget::contextMenuEvent(event);
    // The menu deletes itself once closed, and popup returns without waiting for a choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
