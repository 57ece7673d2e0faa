/*
 * Maps the session flags to the status card's title and to a colour for each part. Each colour is
 * resolved as a token's colour scaled by an opacity.
 */
#include "shell/traypanel/StatusCardLook.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"

QColor StatusCardColour::resolve(const QWidget* appearanceSource) const
{
    // A part with no token draws transparent; in the idle look these are the meter's track and
    // fill.
    if (!token)
        return Qt::transparent;
    QColor colour = token->resolve(appearanceSource);
    // The opacity multiplies the token's own alpha: a token at alpha 0.8 with opacity 0.25 gives
    // 0.2.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

StatusCardLook StatusCardLook::of(bool running, bool audioStalled, bool silentTooLong)
{
    StatusCardLook look;
    if (!running) {
        look.kind = Kind::idle;
        look.title = QStringLiteral("Vantorel");
        look.light = {&VTColor::textPrimary(), 0.25};
        look.glyph = {&VTColor::textPrimary(), 0.25};
        look.titleColour = {&VTColor::textPrimary(), 1.0};
        look.statusLine = {&VTColor::textSecondary(), 1.0};
        // The idle card's background is primary text colour at 5%, a faint tint rather than the
        // running surface.
        look.background = {&VTColor::textPrimary(), 0.05};
        return look;
    }
    // Both flags give the warning kind and colours, but a stall takes precedence over silence for
    // the title.
    const bool warning = audioStalled || silentTooLong;
    look.kind = warning ? Kind::warning : Kind::running;
    look.title = audioStalled    ? L10n::tr(QStringLiteral("音频输入停止了：检查输出设备是否被拔掉"))
                 : silentTooLong ? L10n::tr(QStringLiteral("没听到声音"))
                                 : L10n::tr(QStringLiteral("正在听…"));
    look.meterTrack = {&VTColor::historyInk(), 0.15};
    look.background = {&VTColor::surfaceBase(), 1.0};
    if (warning) {
        look.light = {&VTColor::warning(), 1.0};
        look.glyph = {&VTColor::historyInk(), 0.35};
        look.titleColour = {&VTColor::warning(), 1.0};
        look.statusLine = {&VTColor::warning(), 1.0};
        look.meterFill = {&VTColor::warning(), 1.0};
    } else {
        look.light = {&VTColor::brand(), 1.0};
        look.glyph = {&VTColor::historyInk(), 0.9};
        look.titleColour = {&VTColor::textPrimary(), 1.0};
        look.statusLine = {&VTColor::textSecondary(), 1.0};
        look.meterFill = {&VTColor::textSecondary(), 1.0};
    }
    return look;
}
