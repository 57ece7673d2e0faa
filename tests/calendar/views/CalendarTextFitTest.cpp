// The calendar card, the meeting picker and the settings row fit their texts
// in each UI language and appearance, in each of their states.
#include "foundation/L10n.h"
#include "support/TempHome.h"
#include "support/TextFitCases.h"
#include "support/TextFitCheck.h"
#include "tools/screens/CalendarCardScreens.h"

#include <gtest/gtest.h>

namespace {

TEST(CalendarTextFitTest, EveryTextFits)
{
    TempHome home;
    const QString before = L10n::currentUiLanguage();
    for (const TextFitCase& c : textFitCases()) {
        L10n::setUiLanguage(c.uiLanguage);
        calendar_screens::pieces(VTAppearance::fromName(c.appearance), [&](const QString& caption, QWidget& frame) {
            SCOPED_TRACE(qPrintable(c.name() + QLatin1Char(' ') + caption));
            const QStringList problems = textFitProblems(&frame);
            EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
        });
    }
    L10n::setUiLanguage(before);
}

} // namespace
