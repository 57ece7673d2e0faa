#pragma once
// The caption copy menus: a row's ("复制译文", "复制原文", then "复制全部译文")
// and the feed's own ("复制全部译文"). An item whose text would be empty is
// disabled. Main thread.
#include <QString>

class QMenu;
class QWidget;

namespace CaptionCopyMenu {
// Builds the menu; `allTranslations` is what "复制全部译文" copies.
QMenu* rowMenu(const QString& translation, const QString& source, const QString& allTranslations,
               QWidget* parent);
QMenu* feedMenu(const QString& allTranslations, QWidget* parent);
} // namespace CaptionCopyMenu
