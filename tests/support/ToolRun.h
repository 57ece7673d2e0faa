#pragma once
// Runs one of the built command-line tools as on a machine without a display
// (no DISPLAY, no Wayland, no platform chosen: the tool must pick one itself),
// with the tools' test environment.
#include "support/ToolPath.h"

#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    bool finished = false;
    int exitCode = -1; // -1 when it crashed or did not finish
    QString output;
    QString errors;
};

inline ToolRun runToolWithoutDisplay(const char* name, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcessEnvironment env = toolEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(toolPath(name), arguments);
    ToolRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}
