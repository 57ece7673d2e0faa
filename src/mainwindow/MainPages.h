#pragma once
// The page of each section of the main window, built new on every visit.
#include "foundation/MainSection.h"

class CaptionState;
class QWidget;

namespace MainPages {
QWidget* build(MainSection section, CaptionState& state);
}
