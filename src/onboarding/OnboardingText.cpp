/*
 * Makes the plain, word-wrapped labels of the first-run pages, so markup shows literally and long
 * texts wrap.
 */
#include "onboarding/OnboardingText.h"

#include "foundation/ui/VTLabel.h"

VTLabel* onboardingText(const QString& text, const VTDynamicColor& colour, int pixelSize, bool bold)
{
    auto* label = new VTLabel(text, colour);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}
