#pragma once
// The environment the vantorel program itself runs in under a system test: the
// private X server, the temporary home's runtime folder, the xcb platform,
// Chinese, and no session bus (so nothing of a desktop session is reached).
#include "support/TempHome.h"
#include "support/XServer.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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
// `status`, its exit code, or -1 when it crashed or did not end.
inline QByteArray runProgram(const QProcessEnvironment& env, const QString& program, const QStringList& arguments,
                             int* status = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(30000);
    if (status)
        *status = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}
