/*
 * Wraps a page's content in a margin-free container named after its id. Each time the container is
 * shown or reparented, it relinks the focusable widgets inside it so they follow one another in
 * the Tab chain. The accessibility factory is installed first, so the container gets its grouping
 * interface.
 */
#include "views/KeyboardPage.h"

#include "views/MainWindowAccessibility.h"

#include <QEvent>
#include <QVBoxLayout>

KeyboardPage::KeyboardPage(QWidget* content, const QString& id, QWidget* parent)
    : QWidget(parent), m_id(id), m_content(content)
{
    ensureMainWindowAccessibility();
    setObjectName(identifier(id));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void KeyboardPage::gatherTabChain()
{
    QList<QWidget*> inside;
    // Walks the window's whole focus chain once, from the widget after the window until the chain
    // returns to it. Only Tab-focusable descendants are kept, in chain order.
    for (QWidget* w = window()->nextInFocusChain(); w && w != window(); w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            inside.append(w);
    }
    // Linking neighbours pairwise pulls them into one unbroken run. With fewer than two controls,
    // nothing changes.
    for (qsizetype i = 1; i < inside.size(); ++i)
        QWidget::setTabOrder(inside[i - 1], inside[i]);
}

bool KeyboardPage::event(QEvent* event)
{
    // A page placed into a window, or a control added later, joins the chain in one piece.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        gatherTabChain();
    return QWidget::event(event);
}

KeyboardPage* vtKeyboardPage(QWidget* content, const QString& id)
{
    return new KeyboardPage(content, id);
}
