/*
 * Finds the first sound-settings program from a fixed, ordered list that can be located, and
 * starts it detached. chooseCommand does the lookup and open launches what it returns. Both take
 * optional functions in place of the PATH search and the process start; an empty function falls
 * back to QStandardPaths and QProcess.
 */
#include "session/lifecycle/SoundSettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace SoundSettings {

const QList<Command>& knownCommands()
{
    // Built once, on the first call. The order is the priority: when several programs are
    // installed, the earlier one wins.
    static const QList<Command> commands = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("pavucontrol"), {}},
    };
    return commands;
}

std::optional<Command> chooseCommand(const std::function<QString(const QString&)>& find)
{
    for (const Command& command : knownCommands()) {
        // The command keeps the located path instead of the bare name, so the launch does not
        // search PATH again.
        const QString path = find ? find(command.program) : QStandardPaths::findExecutable(command.program);
        if (!path.isEmpty())
            return Command{path, command.arguments};
    }
    return std::nullopt;
}

bool open(const std::function<QString(const QString&)>& find,
          const std::function<bool(const QString&, const QStringList&)>& launch)
{
    const std::optional<Command> command = chooseCommand(find);
    if (!command)
        return false;
    if (launch)
        return launch(command->program, command->arguments);
    return QProcess::startDetached(command->program, command->arguments);
}

} // namespace SoundSettings
