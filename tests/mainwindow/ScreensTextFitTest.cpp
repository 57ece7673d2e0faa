// Every page vt-screens draws, in its states, fits its texts in each UI
// language and appearance: nothing is cut off or shortened unless the view
// shortens it by design.
#include "support/TempHome.h"
#include "support/TextFitCases.h"
#include "support/TextFitCheck.h"
#include "tools/screens/ScreensScene.h"

#include <gtest/gtest.h>

namespace {

struct PageStates {
    const char* page;
    QStringList states;
    // The main window can be given any height and its pages scroll as needed.
    // The first-run window has one size: its welcome, sign-in and ready pages
    // are made to fit it, and the language and permission lists scroll only
    // when they hold more than it shows.
    TextFitScrolling scrolling = TextFitScrolling::ignored;
};

void PrintTo(const PageStates& p, std::ostream* out)
{
    *out << p.page;
}

class ScreensTextFitTest : public ::testing::TestWithParam<PageStates> {
protected:
    TempHome home;
};

TEST_P(ScreensTextFitTest, EveryTextFits)
{
    const PageStates& param = GetParam();
    for (const TextFitCase& c : textFitCases()) {
        for (const QString& state : param.states) {
            SCOPED_TRACE(qPrintable(c.name() + QLatin1Char(' ') + state));
            screens::Request request;
            request.page = QString::fromLatin1(param.page);
            request.state = state;
            request.appearance = c.appearance;
            request.uiLanguage = c.uiLanguage;
            screens::Scene scene(request, home);
            const QStringList problems = textFitProblems(&scene.window(), param.scrolling);
            EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
        }
    }
}

QStringList states(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ScreensTextFitTest,
    ::testing::Values(
        PageStates{"captions", states({"running", "idle-signed-out", "paused", "error-banner"})},
        PageStates{"main-captions", states({"running"})},
        PageStates{"history", states({"running"})},
        PageStates{"main-history", states({"running"})},
        PageStates{"rename-record", states({"running"})},
        PageStates{"glossary", states({"running", "glossary-over-limits"})},
        PageStates{"languages", states({"running", "languages-relaunch-prompt"})},
        PageStates{"settings", states({"idle-signed-out", "settings-signed-out", "settings-code-sent",
                                       "signed-in-long-email", "settings-folder-note", "settings-caption-island",
                                       "settings-caption-window", "settings-hotkey-recording"})},
        PageStates{"main-help", states({"idle-signed-out"})},
        PageStates{"small-views", states({"running"})},
        PageStates{"onboarding-0", states({"running"}), TextFitScrolling::none},
        PageStates{"onboarding-1", states({"running"}), TextFitScrolling::checked},
        PageStates{"onboarding-2", states({"running"}), TextFitScrolling::checked},
        PageStates{"onboarding-3", states({"running"}), TextFitScrolling::checked},
        PageStates{"onboarding-4", states({"running"}), TextFitScrolling::none},
        PageStates{"onboarding-5", states({"running"}), TextFitScrolling::none}),
    [](const ::testing::TestParamInfo<PageStates>& info) {
        return QString::fromLatin1(info.param.page).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace
