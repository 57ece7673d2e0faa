#pragma once
// The environment the vantorel program itself runs in under a system test: the
// private X server, the temporary home's runtime folder, the xcb platform,
// Chinese, and no session bus (so nothing of a desktop session is reached).
#include "support/ProgramEnd.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/XServer.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>

inline QProcessEnvironment programEnvironment(const XServer& server, const TempHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

// Runs `program` in `env` to its end (at most 30 s); its standard output. With
// `end`, how it ended.
inline QByteArray runProgram(const QProcessEnvironment& env, const QString& program, const QStringList& arguments,
                             ProgramEnd* end = nullptr)
{
    ProgramRun run = runToEnd(program, arguments, env, std::chrono::seconds(30));
    if (end)
        *end = run.end;
    return run.output;
}
