/*
 * Gives a page a zero-margin layout that holds a frameless, vertically scrolling area, which sizes
 * its content to the viewport.
 */
#include "mainwindow/common/PageScrollArea.h"

#include <QVBoxLayout>

QScrollArea* vtPageScrollArea(QWidget* page, QWidget* content)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // With resizing on and no horizontal bar, the content is always laid out at the viewport's
    // width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}
