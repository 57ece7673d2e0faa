#pragma once
// The texts of the first-run pages: plain, wrapped labels in a colour token.
#include <QString>

class VTDynamicColor;
class VTLabel;

// A wrapped plain-text label of `pixelSize` px, bold when asked.
VTLabel* onboardingText(const QString& text, const VTDynamicColor& colour, int pixelSize, bool bold = false);
