#pragma once
// The scrolling body of a main-window page: a frameless scroll area that fills
// the page edge to edge, scrolls vertically only (its bar shown as needed) and
// lets the detail column's own colour show through, behind `content` too (a
// QScrollArea::setWidget turns the content's background on).
#include <QScrollArea>

class QWidget;

// Builds the scroll area into `page`'s new layout, holding `content`.
QScrollArea* vtPageScrollArea(QWidget* page, QWidget* content);
