/*
 * Builds the hint's content column: a header with the list name and a close button, then a
 * guidance label and a command card, each added only when its string is non-empty. The close
 * button's click is forwarded as closeRequested; the view itself closes nothing. The getters for
 * the optional parts return null when those parts were skipped.
 */
#include "onboarding/DropHintView.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSymbol.h"
#include "onboarding/CommandDragCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The panel's close button: a bold cross in textSecondary.
class CloseButton : public VTButton {
public:
    CloseButton() : VTButton(Style::Plain)
    {
        setRadius(6);
        setLabelColour(VTColor::textSecondary());
        // The accessible name goes through L10n and is reused as the tooltip, so both read the
        // same.
        setAccessibleName(L10n::tr(QStringLiteral("关闭")));
        setToolTip(accessibleName());
    }

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override
    {
        // The 12 by 12 cross is centred in whatever frame the button gets, matching labelSizeHint.
        const QRectF glyph(frame.center() - QPointF(6, 6), QSizeF(12, 12));
        VTSymbol::paint(painter, QStringLiteral("xmark"), glyph, colour);
    }
    QSize labelSizeHint() const override { return {12, 12}; }
};

} // namespace

DropHintView::DropHintView(const QString& listName, const QString& whatToDo, const QString& command, QWidget* parent)
    : QWidget(parent)
    , m_listName(listName)
    , m_close(new CloseButton)
{
    // A fixed width gives the word-wrapped guidance a known width to work out its height against.
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new VTLabel(listName, VTColor::textPrimary());
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    header->addWidget(title, 1);
    header->addWidget(m_close);
    column->addLayout(header);
    connect(m_close, &QAbstractButton::clicked, this, &DropHintView::closeRequested);

    if (!whatToDo.isEmpty()) {
        m_guidance = new VTLabel(whatToDo, VTColor::textSecondary());
        m_guidance->setTextFormat(Qt::PlainText);
        m_guidance->setWordWrap(true);
        QFont small = m_guidance->font();
        small.setPixelSize(12);
        m_guidance->setFont(small);
        column->addWidget(m_guidance);
    }
    if (!command.isEmpty()) {
        m_card = new CommandDragCard(command);
        column->addWidget(m_card);
    }
}
