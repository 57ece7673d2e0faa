#include "surfaces/feed/CaptionSlabView.h"

#include "foundation/ui/VTColor.h"
#include "surfaces/feed/CaptionTextLine.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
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
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    outer->setSpacing(0);
    m_card = new SlabCard(this);
    m_card->setObjectName(QStringLiteral("vt-caption-text-slab"));
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(12, 8, 12, 8);
    m_cardLayout->setSpacing(4);
    outer->addWidget(m_card);
    outer->addStretch(1); // the card keeps its own height, at the top
}

void CaptionSlabView::show(const CaptionRowModel::Inputs& in, double sideInset)
{
    // Negative padding cannot be laid out; an inset above 20 leaves the card flush.
    const int pad = std::max(0, qRound(sideInset));
    layout()->setContentsMargins(pad, 0, pad, 0);

    // Old rows go later: one of them may be handling the event that led here.
    while (QLayoutItem* item = m_cardLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_pending = nullptr;
    m_empty = nullptr;

    const QList<CaptionRowModel::Row> rows = CaptionRowModel::rows(in);
    const bool pending = CaptionRowModel::hasPending(in);
    if (rows.isEmpty() && !pending) {
        const CaptionRowModel::EmptyLine empty = CaptionRowModel::emptyLine(in);
        CaptionRowModel::Line line;
        line.text = empty.text;
        line.fontSize = empty.fontSize;
        line.lineHeight = empty.fontSize * 1.3;
        line.colour = empty.warning ? &VTColor::warning() : &VTColor::textSecondary();
        m_empty = new CaptionTextLine(line, m_fontFor(empty.fontSize, QFont::Normal), m_card);
        m_cardLayout->addWidget(m_empty);
    }
    for (const CaptionRowModel::Row& row : rows)
        m_cardLayout->addWidget(new CaptionRowView(row, m_fontFor, m_allTranslations, m_card));
    if (pending) {
        m_pending = new CaptionRowView(CaptionRowModel::pending(in), m_fontFor, m_card);
        m_cardLayout->addWidget(m_pending);
    }
}

QList<CaptionRowView*> CaptionSlabView::rows() const
{
    QList<CaptionRowView*> result;
    for (CaptionRowView* row : m_card->findChildren<CaptionRowView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (row != m_pending)
            result.append(row);
    }
    return result;
}
