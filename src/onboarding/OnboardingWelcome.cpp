/*
 * Builds the welcome page: a centred column of the icon, the name, a two-line tagline and the
 * privacy text the caller passes in, each at a fixed pixel size.
 */
#include "onboarding/OnboardingWelcome.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "views/BrandImage.h"

#include <QVBoxLayout>

namespace {
// Like the shared onboarding label but centred and top-aligned, so wrapped lines stay centred.
VTLabel* centredText(const QString& text, const VTDynamicColor& colour, int pixelSize, bool bold = false)
{
    auto* label = new VTLabel(text, colour);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}
} // namespace

OnboardingWelcome::OnboardingWelcome(const QString& privacy, QWidget* parent)
    : QWidget(parent)
    , m_icon(new BrandImage(iconSide))
    , m_name(centredText(QStringLiteral("Vantorel"), VTColor::textPrimary(), 30, true))
    , m_tagline(centredText(L10n::tr(QStringLiteral("给你参加的每一场线上会议加上实时翻译字幕。")) + QLatin1Char('\n')
                                + L10n::tr(QStringLiteral("Zoom、Google Meet、Teams，任何出声的应用都可以。")),
                            VTColor::textSecondary(), 14))
    , m_privacy(centredText(privacy, VTColor::textSecondary(), 11))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_name);
    column->addWidget(m_tagline);
    column->addWidget(m_privacy);
    // The fixed vertical policy keeps the page at its hinted height instead of stretching it in
    // the scroll area.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}
