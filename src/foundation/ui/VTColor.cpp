/*
 * Each palette token is a function-local static built on its first call and holding a dark and a
 * light QColor with alpha. Lookup by name goes through a hash that is built lazily from the listed
 * tokens. named() is the only way into that hash. focusRing() returns the brand object itself and
 * has no entry of its own.
 */
#include "foundation/ui/VTColor.h"

#include <QHash>

namespace {
QColor makeColour(QRgb rgb, qreal alpha)
{
    QColor colour = QColor::fromRgb(rgb);
    // QColor::fromRgb(QRgb) ignores the alpha byte and makes the colour opaque, so the requested
    // alpha is set afterwards.
    colour.setAlphaF(float(alpha));
    return colour;
}

struct Registry {
    QHash<QString, const VTDynamicColor*> byName;
};

Registry& registry()
{
    // Built once by a static initialiser and never freed; it calls every listed accessor, so all
    // those tokens are created on the first lookup. If two tokens shared a name, only the last one
    // inserted would stay.
    static Registry* instance = [] {
        auto* r = new Registry;
        for (const VTDynamicColor* c :
             {&VTColor::surfaceBase(), &VTColor::surfaceRaised(), &VTColor::surfaceSelected(),
              &VTColor::textPrimary(), &VTColor::textSecondary(), &VTColor::textTertiary(),
              &VTColor::notchBackground(), &VTColor::historyInk(), &VTColor::error(), &VTColor::warning(),
              &VTColor::brand(), &VTColor::brandOn()})
            r->byName.insert(c->name(), c);
        return r;
    }();
    return *instance;
}
} // namespace

VTDynamicColor::VTDynamicColor(const char* name, QRgb dark, qreal darkAlpha, QRgb light, qreal lightAlpha)
    : m_name(QString::fromLatin1(name)), m_dark(makeColour(dark, darkAlpha)), m_light(makeColour(light, lightAlpha))
{
}

// Each expansion is an accessor returning a function-local static, so the token is constructed
// once, on its first call, with both values fully opaque.
#define VT_TOKEN(fn, name, dark, light)                                  \
    const VTDynamicColor& VTColor::fn()                                  \
    {                                                                    \
        static const VTDynamicColor colour(name, dark, 1.0, light, 1.0); \
        return colour;                                                   \
    }

VT_TOKEN(surfaceBase, "vt.color.surface.base", 0x151515, 0xFFFFFF)
VT_TOKEN(surfaceRaised, "vt.color.surface.raised", 0x202123, 0xF7F7F8)
VT_TOKEN(textPrimary, "vt.color.text.primary", 0xF5F5F5, 0x1A1A1C)
VT_TOKEN(textSecondary, "vt.color.text.secondary", 0xA6A6A6, 0x6B6B70)
VT_TOKEN(textTertiary, "vt.color.text.tertiary", 0x8A8A8A, 0x6B6B70)
VT_TOKEN(notchBackground, "vt.color.notch.bg", 0x000000, 0xFFFFFF)
VT_TOKEN(historyInk, "vt.color.caption.history.ink", 0xFFFFFF, 0x1A1A1C)
VT_TOKEN(error, "vt.color.status.error", 0xFF6B6B, 0xC62828)
VT_TOKEN(warning, "vt.color.status.warning", 0xF5B841, 0x9A6700)
VT_TOKEN(brand, "vt.color.brand", 0xF2603D, 0xC8401F)
VT_TOKEN(brandOn, "vt.color.brand.on", 0x151515, 0xFFFFFF)
#undef VT_TOKEN

const VTDynamicColor& VTColor::surfaceSelected()
{
    // A translucent overlay: white at 10% in dark mode, black at 7% in light mode.
    static const VTDynamicColor colour("vt.color.surface.selected", 0xFFFFFF, 0.10, 0x000000, 0.07);
    return colour;
}

const VTDynamicColor& VTColor::focusRing()
{
    return brand();
}

const VTDynamicColor* VTColor::named(const QString& name)
{
    // An unknown name gives nullptr, not a fallback colour.
    return registry().byName.value(name, nullptr);
}
