/*
 * Builds the copy context menus from strings fixed when the menu is made, so each item copies the
 * text it was given then, not the current captions. addCopy disables an item whose text is empty
 * and ties the copy action to the menu.
 */
#include "surfaces/feed/CaptionCopyMenu.h"

#include "foundation/L10n.h"
#include "surfaces/feed/CaptionClipboard.h"

#include <QMenu>

namespace {
void addCopy(QMenu* menu, const QString& title, const QString& text)
{
    QAction* action = menu->addAction(L10n::tr(title));
    action->setEnabled(!text.isEmpty());
    // The text is captured by value, and the menu is the connection context, so the copy works
    // while the menu lives and the connection dies with it.
    QObject::connect(action, &QAction::triggered, menu, [text] { CaptionClipboard::copy(text); });
}
} // namespace

namespace CaptionCopyMenu {

QMenu* rowMenu(const QString& translation, const QString& source, const QString& allTranslations,
               QWidget* parent)
{
    // The menu is parented to `parent`; the caller decides when to delete it.
    auto* menu = new QMenu(parent);
    addCopy(menu, QStringLiteral("复制译文"), translation);
    addCopy(menu, QStringLiteral("复制原文"), source);
    menu->addSeparator();
    addCopy(menu, QStringLiteral("复制全部译文"), allTranslations);
    return menu;
}

QMenu* feedMenu(const QString& allTranslations, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    addCopy(menu, QStringLiteral("复制全部译文"), allTranslations);
    return menu;
}

} // namespace CaptionCopyMenu
