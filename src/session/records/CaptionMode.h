#pragma once
// The caption mode chosen and the one in force; only meeting mode is ever in
// force, and only meeting mode allows the island surface.
#include <QMetaType>

enum class CaptionMode { automatic, meeting, video };
enum class EffectiveMode { meeting, video };
