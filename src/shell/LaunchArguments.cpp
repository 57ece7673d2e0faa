/*
 * Picks this application's own arguments out of a command line that also carries Qt's options. The
 * value after a Qt option that takes one is skipped, so it is never read as one of ours.
 * restoresSession scans the same way for Qt's session option.
 */
#include "shell/LaunchArguments.h"

#include "session/AppRelauncher.h"

#include <array>

namespace {

// Qt's options that take the next entry as their value (QGuiApplication,
// QApplication and the xcb platform). Qt also reads them with two dashes.
constexpr std::array<const char*, 17> qtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "name", "title", "icon", "visual",
    "style", "stylesheet",
};

// The option's name without its dashes and any "=value".
QString optionName(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    // "--display=:0" and "-display" both give "display", and a lone "-" gives an empty name.
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
}

bool takesValue(const QString& argument)
{
    // With '=' the value is inside the argument, so the next entry is not skipped.
    if (!argument.startsWith(QLatin1Char('-')) || argument.contains(QLatin1Char('=')))
        return false;
    const QString name = optionName(argument);
    for (const char* option : qtOptionsWithValue) {
        if (name == QLatin1String(option))
            return true;
    }
    return false;
}

} // namespace

bool LaunchArguments::isOwn(const QString& argument)
{
    // Own arguments are "--toggle", any entry starting with "vantorel:", or whatever
    // AppRelauncher::isRelaunched accepts as a one-entry list.
    return argument == QLatin1String("--toggle") || argument.startsWith(QLatin1String("vantorel:"))
        || AppRelauncher::isRelaunched({argument});
}

QStringList LaunchArguments::commandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QStringList LaunchArguments::own(const QStringList& commandLine)
{
    QStringList arguments;
    // Index 0 is the program. In "app -title --toggle --toggle", the first "--toggle" is the
    // title's value and is skipped, so only the second is kept.
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        const QString& argument = commandLine.at(i);
        if (takesValue(argument))
            ++i;
        else if (isOwn(argument))
            arguments.append(argument);
    }
    return arguments;
}

bool LaunchArguments::restoresSession(const QStringList& commandLine)
{
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        const QString& argument = commandLine.at(i);
        // Checked before skipping, so "-session", "--session" and "--session=x" all count.
        if (optionName(argument) == QLatin1String("session"))
            return true;
        if (takesValue(argument))
            ++i;
    }
    return false;
}
