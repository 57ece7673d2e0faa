#pragma once
// Keeps a phrase on one line when a text wraps: its spaces become no-break
// spaces and no line may break after its hyphens (word joiners follow them),
// so a command such as "vantorel --toggle" is never split across lines.
#include <QString>

// `text` with every occurrence of `phrase` kept whole.
QString vtKeepWhole(const QString& text, const QString& phrase);
