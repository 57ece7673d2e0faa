#pragma once
// Screens a test sets by hand; changed() sends the one "parameters changed"
// signal a real rearrangement would.
#include "BrimwellKit/ScreenIdRegistry.h"
#include "BrimwellKit/ScreenInfoSource.h"

class FakeScreenInfoSource final : public ScreenInfoSource {
public:
    QList<ScreenInfo> list;
    std::optional<QString> mainName; // the first screen when unset

    QList<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> mainScreen() const override
    {
        for (const ScreenInfo& s : list) {
            if (!mainName || s.name == *mainName)
                return s;
        }
        return std::nullopt;
    }
    double referenceHeight() const override { return list.isEmpty() ? 0 : list.first().frame.height(); }
    void changed() { Q_EMIT parametersChanged(); }

    // A screen without a housing, its visible frame `strip` below the top.
    static ScreenInfo plain(const QString& name, QRectF frame, double strip = 0)
    {
        ScreenInfo s;
        s.name = name;
        s.id = ScreenIdRegistry::idFor(name);
        s.frame = frame;
        s.visibleFrame = QRectF(frame.x(), frame.y(), frame.width(), frame.height() - strip);
        s.builtIn = name.startsWith(QLatin1String("eDP"));
        return s;
    }
    // A built-in screen with a housing `housing` wide and `inset` high.
    static ScreenInfo notched(const QString& name, QRectF frame, double housing, double inset)
    {
        ScreenInfo s = plain(name, frame, inset);
        const double side = (frame.width() - housing) / 2;
        const double top = frame.y() + frame.height();
        s.auxiliaryTopLeftArea = QRectF(frame.x(), top - inset, side, inset);
        s.auxiliaryTopRightArea = QRectF(frame.x() + frame.width() - side, top - inset, side, inset);
        s.topInset = inset;
        s.builtIn = true;
        return s;
    }
};
