#pragma once
// Opens the desktop's sound settings, where the user can see which output is
// recorded: the first known settings program that is installed (GNOME's
// control centre, KDE's audio module, pavucontrol). Nothing happens where
// none is.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace SoundSettings {

struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// The known commands, in the order they are tried.
const QList<Command>& knownCommands();

// The first known command whose program `find` locates (by default on PATH).
std::optional<Command> chooseCommand(const std::function<QString(const QString&)>& find = {});

// Starts it detached; false when none is installed or it could not start.
bool open(const std::function<QString(const QString&)>& find = {},
          const std::function<bool(const QString&, const QStringList&)>& launch = {});

} // namespace SoundSettings
