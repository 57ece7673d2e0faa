/*
 * Builds the sidebar's top row: the brand image and a plain-text name label, both centred
 * vertically, with a trailing stretch that keeps them at the leading edge however wide the row
 * grows.
 */
#include "mainwindow/sidebar/SidebarBrandRow.h"

#include "foundation/ui/VTLabel.h"
#include "views/BrandImage.h"

#include <QHBoxLayout>

SidebarBrandRow::SidebarBrandRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 8);
    row->setSpacing(7);
    row->addWidget(new BrandImage(18), 0, Qt::AlignVCenter);
    auto* name = new VTLabel(QStringLiteral("Vantorel"));
    name->setTextFormat(Qt::PlainText);
    QFont f = name->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);
}
