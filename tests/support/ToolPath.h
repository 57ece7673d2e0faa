#pragma once
// Where the build puts the command-line tools under test, and the environment
// they run in.
#include <QProcessEnvironment>
#include <QString>

inline QString toolPath(const char* name)
{
    return QStringLiteral(VT_TOOLS_DIR "/") + QString::fromUtf8(name);
}

// The application itself, built beside the tools' folder.
inline QString applicationPath()
{
    return QStringLiteral(VT_TOOLS_DIR "/../vantorel");
}

// `base` with the tools' texts in the language they are written in (as the
// tests read them) and no display needed.
inline QProcessEnvironment toolEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment())
{
    base.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return base;
}
