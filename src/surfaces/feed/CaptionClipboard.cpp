/*
 * Copies text to the system clipboard's main mode; empty text returns false without touching the
 * clipboard.
 */
#include "surfaces/feed/CaptionClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace CaptionClipboard {

bool copy(const QString& text)
{
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

} // namespace CaptionClipboard
