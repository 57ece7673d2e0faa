/*
 * Sets only an object name from the section id and an expanding size policy.
 */
#include "mainwindow/PlaceholderPage.h"

PlaceholderPage::PlaceholderPage(MainSection section, QWidget* parent) : QWidget(parent), m_section(section)
{
    setObjectName(QStringLiteral("placeholder-") + mainSectionId(section));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
