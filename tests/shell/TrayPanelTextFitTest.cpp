// The tray panel fits its texts in each UI language and appearance, in each state.
#include "support/TempHome.h"
#include "support/TextFitCases.h"
#include "support/TextFitCheck.h"
#include "tools/screens/PanelScreens.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayPanelTextFitTest, EveryTextFits)
{
    TempHome home;
    for (const TextFitCase& c : textFitCases()) {
        for (const QString& state : panel_screens::states()) {
            SCOPED_TRACE(qPrintable(c.name() + QLatin1Char(' ') + state));
            panel_screens::Scene scene(state, c.appearance, c.uiLanguage);
            const QStringList problems = textFitProblems(&scene.window());
            EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
        }
    }
}

} // namespace
