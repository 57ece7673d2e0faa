/*
 * Builds a centred notice from a glyph, a bold title and an optional description. The title is
 * also the widget's accessible name, and setTitle() keeps both in step.
 */
#include "summaries/views/UnavailableNotice.h"

#include "foundation/ui/VTColor.h"
#include "summaries/views/PlainTextLabel.h"
#include "summaries/views/RecordGlyphs.h"

#include <QVBoxLayout>

UnavailableNotice::UnavailableNotice(const QString& symbol, const QString& title, const QString& description,
                                     QWidget* parent)
    : QWidget(parent)
    , m_title(new PlainTextLabel(title, VTColor::textSecondary(), 17))
    , m_description(new PlainTextLabel(description, VTColor::textSecondary(), 13))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(8);
    // Stretches above and below keep the glyph and labels vertically centred in any extra height.
    column->addStretch(1);
    auto* glyph = new RecordGlyphView(symbol, VTColor::textSecondary(), 36);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    // Bold is set on a copy of the label's current font, so the size chosen at construction is
    // kept.
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    for (PlainTextLabel* label : {m_title, m_description}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    // An empty description hides its label, and the layout ignores hidden widgets, so no spacing
    // is added below the title. setDescription() applies the same rule.
    m_description->setVisible(!description.isEmpty());
    setAccessibleName(title);
}

QString UnavailableNotice::title() const
{
    return m_title->text();
}

QString UnavailableNotice::description() const
{
    return m_description->text();
}

void UnavailableNotice::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void UnavailableNotice::setDescription(const QString& description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}
