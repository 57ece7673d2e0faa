#pragma once
// Runs one of the built command-line tools as on a machine without a display
// (no DISPLAY, no Wayland, no platform chosen: the tool must pick one itself),
// with the tools' test environment.
#include "support/ProgramEnd.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

struct ToolRun {
    ProgramEnd end; // how it ended, with its standard error
    QString output;
};

inline ToolRun runToolWithoutDisplay(const char* name, const QStringList& arguments,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    QProcessEnvironment env = toolEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    ProgramRun run = runToEnd(toolPath(name), arguments, env, timeout);
    return {run.end, QString::fromUtf8(run.output)};
}
