#pragma once
// Which entries of the command line are this program's own. The command line
// is read before the application object exists (a later start hands over
// first), so it still holds Qt's own options: "-session <id>" when the
// session manager restores a login, "-platform xcb", "-display :1",
// "-style=fusion" and the like. Those are Qt's to take; only the program's own
// arguments are handed over or acted on.
#include <QString>
#include <QStringList>

namespace LaunchArguments {

// Whether `argument` is one of the program's own: "--toggle", a "vantorel:"
// link (the scheme exactly as written) or the relaunch marker.
bool isOwn(const QString& argument);

// The whole command line as main() receives it, program first (Qt's own
// options still in it).
QStringList commandLine(int argc, char** argv);

// The program's own arguments in `commandLine` (the program first, as main()
// receives it), in their order. Qt's options are passed over together with the
// value that follows those that take one (as Qt reads them: "-name value" or
// "--name value"); anything else is not ours either and is left out.
QStringList own(const QStringList& commandLine);

// Whether `commandLine` is a start by the session manager restoring a login
// (Qt's "-session <id>" option, in any of the forms Qt reads).
bool restoresSession(const QStringList& commandLine);

} // namespace LaunchArguments
