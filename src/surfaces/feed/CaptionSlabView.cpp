#include "surfaces/feed/CaptionSlabView.h"

#include "foundation/ui/VTColor.h"
#include "surfaces/feed/CaptionTextLine.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kCardPadX = 12;
constexpr int kCardPadY = 8;
constexpr int kRowSpacing = 4;
// The row's own indent and line spacing (see CaptionRowView).
constexpr int kRowIndent = 10;
constexpr int kLineSpacing = 4;

// The rounded card behind the rows.
class SlabCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, VTColor::surfaceBase().resolve(this));
    }
};
} // namespace

CaptionSlabView::CaptionSlabView(CaptionFontFor fontFor, std::function<QString()> allTranslations, QWidget* parent)
    : QWidget(parent), m_fontFor(std::move(fontFor)), m_allTranslations(std::move(allTranslations))
{
    m_card = new SlabCard(this);
    m_card->setObjectName(QStringLiteral("vt-caption-text-slab"));
    // Rows ask for a new layout when their lines change height: the card passes it on.
    m_card->installEventFilter(this);
}

void CaptionSlabView::show(const CaptionRowModel::Inputs& in, double sideInset)
{
    // Negative padding cannot be laid out; an inset above 20 leaves the card flush.
    m_pad = std::max(0, qRound(sideInset));

    // A row keeps its widget while its chunk stays on the slab (and the pending
    // block and the empty line theirs), so only what changed lays out and paints again.
    QHash<QUuid, CaptionRowView*> kept;
    for (CaptionRowView* row : rows()) {
        if (const auto id = row->chunkId())
            kept.insert(*id, row);
    }
    CaptionRowView* pendingBlock = m_pending;
    CaptionTextLine* emptyLine = m_empty;
    QList<QWidget*> items;

    const QList<CaptionRowModel::Row> rows = CaptionRowModel::rows(in);
    const bool pending = CaptionRowModel::hasPending(in);
    if (rows.isEmpty() && !pending) {
        const CaptionRowModel::EmptyLine empty = CaptionRowModel::emptyLine(in);
        CaptionRowModel::Line line;
        line.text = empty.text;
        line.fontSize = empty.fontSize;
        line.lineHeight = empty.fontSize * 1.3;
        line.colour = empty.warning ? &VTColor::warning() : &VTColor::textSecondary();
        const QFont font = m_fontFor(empty.fontSize, QFont::Normal);
        if (emptyLine)
            emptyLine->setLine(line, font);
        else
            emptyLine = new CaptionTextLine(line, font, m_card);
        items.append(emptyLine);
    }
    for (const CaptionRowModel::Row& row : rows) {
        CaptionRowView* view = kept.take(row.id);
        if (view)
            view->setRow(row, m_fontFor);
        else
            view = new CaptionRowView(row, m_fontFor, m_allTranslations, m_card);
        items.append(view);
    }
    if (pending) {
        if (pendingBlock)
            pendingBlock->setPending(CaptionRowModel::pending(in), m_fontFor);
        else
            pendingBlock = new CaptionRowView(CaptionRowModel::pending(in), m_fontFor, m_card);
        items.append(pendingBlock);
    }

    // What is not shown any more goes later: one of them may be handling the event that led here.
    for (QWidget* widget : std::as_const(m_items)) {
        if (items.contains(widget))
            continue;
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    m_items = items;
    m_pending = pending ? pendingBlock : nullptr;
    m_empty = items.contains(emptyLine) ? emptyLine : nullptr;
    relayout();
}

QList<CaptionRowView*> CaptionSlabView::rows() const
{
    QList<CaptionRowView*> result;
    for (QWidget* item : m_items) {
        auto* row = qobject_cast<CaptionRowView*>(item);
        if (row && row != m_pending)
            result.append(row);
    }
    return result;
}

void CaptionSlabView::setTrailingReserve(const QRect& area)
{
    const QRect normal = area.isEmpty() ? QRect() : area;
    if (normal == m_reserve)
        return;
    m_reserve = normal;
    relayout();
}

int CaptionSlabView::arrange(qsizetype first, int cardX, int innerWidth, Trim trim, bool place)
{
    int y = kCardPadY; // slab coordinates: the card sits at the slab's top
    for (qsizetype i = first; i < m_items.size(); ++i) {
        QWidget* item = m_items.at(i);
        const bool newest = i + 1 == m_items.size();
        // Only the newest item is ever trimmed: the older ones gave way whole.
        const Trim t = newest ? trim : Trim::none;
        const int firstCap = t >= Trim::oneLine ? 1 : 0;
        const int itemX = cardX + kCardPadX;
        int height = 0;
        if (auto* row = qobject_cast<CaptionRowView*>(item)) {
            const int lineX = itemX + kRowIndent;
            const int lineWidth = std::max(1, innerWidth - kRowIndent);
            const QList<CaptionTextLine*> lines = row->lines();
            for (qsizetype k = 0; k < lines.size(); ++k) {
                CaptionTextLine* line = lines.at(k);
                const bool dropped = k > 0 && t >= Trim::firstLineOnly;
                if (place) {
                    line->setLineCap(k == 0 ? firstCap : 0);
                    if (line->isHidden() != dropped)
                        line->setVisible(!dropped);
                }
                if (dropped)
                    continue;
                if (k > 0)
                    height += kLineSpacing;
                line->setTrailingExclusion(m_reserve.translated(-lineX, -(y + height)));
                height += line->heightForWidth(lineWidth, k == 0 ? firstCap : 0);
            }
        } else if (auto* line = qobject_cast<CaptionTextLine*>(item)) {
            if (place)
                line->setLineCap(firstCap);
            line->setTrailingExclusion(m_reserve.translated(-itemX, -y));
            height = line->heightForWidth(innerWidth, firstCap);
        }
        if (place) {
            // Card coordinates: the card starts at (cardX, 0).
            item->setGeometry(kCardPadX, y, innerWidth, height);
            item->show();
        }
        y += height + (i + 1 < m_items.size() ? kRowSpacing : 0);
    }
    return y + kCardPadY;
}

void CaptionSlabView::relayout()
{
    if (m_arranging)
        return;
    m_arranging = true;
    const int cardX = m_pad;
    const int cardWidth = std::max(0, width() - 2 * m_pad);
    const int innerWidth = std::max(1, cardWidth - 2 * kCardPadX);
    // The oldest rows give way until the rest fits. When the newest alone is
    // still too tall, its second line goes, then its first keeps one line
    // (ending in "…"); when even that is too tall, nothing is shown rather
    // than a row cut at the edge.
    // `needed` is always the height of the arrangement being tried.
    qsizetype first = 0;
    int needed = arrange(first, cardX, innerWidth, Trim::none, false);
    while (first + 1 < m_items.size() && needed > height())
        needed = arrange(++first, cardX, innerWidth, Trim::none, false);
    Trim trim = Trim::none;
    while (trim != Trim::oneLine && !m_items.isEmpty() && needed > height()) {
        trim = Trim(int(trim) + 1);
        needed = arrange(first, cardX, innerWidth, trim, false);
    }
    const bool fits = m_items.isEmpty() || needed <= height();
    m_trimmed = fits ? trim : Trim::none;
    if (!fits)
        first = m_items.size();
    for (qsizetype i = 0; i < first; ++i)
        m_items.at(i)->hide();
    const int cardHeight = arrange(first, cardX, innerWidth, m_trimmed, true);
    // The rows sit at the top of a card that reaches the surface's lower edge:
    // no strip of another colour below short text.
    m_card->setGeometry(cardX, 0, cardWidth, first >= m_items.size() ? 0 : std::max(cardHeight, height()));
    m_arranging = false;
}

void CaptionSlabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool CaptionSlabView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::eventFilter(watched, event);
}
