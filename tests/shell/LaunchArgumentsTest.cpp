// Which entries of a command line read before the application object exists
// are the program's own: Qt's options (and their values) are not.
#include "shell/LaunchArguments.h"

#include <gtest/gtest.h>

TEST(LaunchArgumentsTest, OnlyTheProgramsOwnArgumentsAreTaken)
{
    struct Case {
        const char* what;
        QStringList arguments; // after the program
        QStringList own;
    };
    const QString link = QStringLiteral("vantorel://signed-in?state=s&code=c");
    const QString toggle = QStringLiteral("--toggle");
    const QString marker = QStringLiteral("--relaunched-from=42");
    const Case cases[] = {
        {"nothing", {}, {}},
        {"the toggle and a link, in order", {link, toggle}, {link, toggle}},
        {"the relaunch marker", {marker, toggle}, {marker, toggle}},
        {"a restored login's session", {"-session", "1234abcd"}, {}},
        {"the session with a link", {"-session", "x", link}, {link}},
        {"the platform", {"-platform", "xcb"}, {}},
        {"the platform with two dashes", {"--platform", "xcb", toggle}, {toggle}},
        {"a value that looks like ours is the option's",
         {"-qwindowtitle", toggle, "-title", link}, {}},
        {"options in the -name=value form", {"-style=fusion", "-stylesheet=a.qss", toggle}, {toggle}},
        {"options without a value", {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount", link}, {link}},
        {"every option with a value",
         {"-platformpluginpath", "p", "-platformtheme", "t", "-plugin", "p", "-qmljsdebugger", "port:1",
          "-qwindowgeometry", "1x1", "-qwindowicon", "i", "-display", ":1", "-geometry", "1x1", "-name", "n",
          "-icon", "i", "-visual", "0x21", "-style", "fusion", "-stylesheet", "a.qss", toggle},
         {toggle}},
        {"an option at the end without its value", {toggle, "-session"}, {toggle}},
        {"anything else is not ours",
         {"--bogus", "x", "https://example.com/", "Vantorel://x", "-toggle", "--toggle=1"}, {}},
    };
    // The program path is prepended because own treats the first entry as the program, not an
    // argument.
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchArguments::own(QStringList{QStringLiteral("/usr/bin/vantorel")} + c.arguments), c.own)
            << c.what;
    }
}

// A restore is told by -session or --session with a separate value, by -session=value, or by
// -session at the end with no value. It is not told when the word is the value of another option,
// part of a link, or a longer option such as -sessions.
TEST(LaunchArgumentsTest, AStartBySessionManagerIsToldInEveryFormQtReads)
{
    const struct {
        QStringList arguments;
        bool restores;
    } cases[] = {
        {{}, false},
        {{"--toggle"}, false},
        {{"-session", "1234abcd"}, true},
        {{"--session", "x", "-platform", "xcb"}, true},
        {{"-session=x"}, true},
        {{"-platform", "xcb", "-session"}, true},
        {{"-qwindowtitle", "-session"}, false}, // the title's value
        {{"vantorel://x?-session"}, false},
        {{"-sessions"}, false},
    };
    // "vantorel" stands in the program's slot, since only the entries after the first are
    // examined.
    for (const auto& c : cases) {
        EXPECT_EQ(LaunchArguments::restoresSession(QStringList{QStringLiteral("vantorel")} + c.arguments), c.restores)
            << c.arguments.join(u' ').toStdString();
    }
}
