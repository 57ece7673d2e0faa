#pragma once
// The cases every view's fit check runs: each UI language in each appearance.
#include "foundation/UILang.h"
#include "foundation/ui/VTAppearance.h"

#include <QList>
#include <QString>

struct TextFitCase {
    QString uiLanguage;
    QString appearance; // "light" or "dark"

    QString name() const { return uiLanguage + QLatin1Char('/') + appearance; }
};

inline QList<TextFitCase> textFitCases()
{
    QList<TextFitCase> cases;
    for (const UILang& language : UILang::all()) {
        for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark})
            cases.append({language.code, VTAppearance::name(mode)});
    }
    return cases;
}
