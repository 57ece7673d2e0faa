/*
 * Turns "launch at login" on and off through the XDG autostart desktop file of the user. Writing
 * builds the entry text, with its Exec line quoted and escaped, creates any missing folders and
 * replaces the file atomically. Reading scans only the main group for the two keys that switch an
 * entry off. Every failure becomes one translated message wrapping the system's reason.
 */
#include "shell/AutostartEntry.h"

#include "foundation/L10n.h"
#include "foundation/SystemErrorText.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString failure(const QString& reason)
{
    return L10n::tr(QStringLiteral("无法更改登录时启动：%@"), {reason});
}

QString failure(int error)
{
    // An errno of 0 becomes EIO, so a failure is never described as success.
    const int code = error != 0 ? error : EIO;
    // The log keeps the system's own text; the user gets the described reason inside the
    // translated message.
    qWarning("launch at login: %s", qPrintable(SystemErrorText::system(code)));
    return failure(SystemErrorText::describe(code));
}

// Makes `dir` and its missing parents; 0 or the errno of the step that failed.
int makeDirectory(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    struct stat info{};
    // An existing directory counts as success; an existing non-directory gives ENOTDIR.
    if (::stat(native.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QString parent = QFileInfo(dir).absolutePath();
    // The recursion ends at the root, whose absolute path is itself.
    if (parent != dir) {
        if (const int error = makeDirectory(parent))
            return error;
    }
    // EEXIST is accepted, for a folder created between the stat and the mkdir. New folders get
    // mode 0700.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// One argument of an Exec line: quoted when it holds a reserved character.
QString execArgument(const QString& argument)
{
    // For example "/opt/My App/vantorel" holds a space and becomes "\"/opt/My App/vantorel\"",
    // while a path with none of these characters stays bare.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    if (std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); })) {
        quoted.clear();
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted = u'"' + quoted + u'"';
    }
    // Percent signs are doubled whether or not the argument is quoted: "50%" becomes "50%%".
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

// A value of type string in a desktop entry.
QString escapeValue(const QString& value)
{
    // Runs after execArgument, so every backslash added by the quoting is doubled again: a$b c
    // becomes "a\$b c" and then "a\\$b c" in the file.
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString AutostartEntry::path()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as is an empty one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/vantorel.desktop");
}

bool AutostartEntry::contentEnabled(const QByteArray& content)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Keys outside [Desktop Entry] and lines without '=' are ignored.
        if (!inMainGroup || eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        // Values are compared exactly after trimming, so "Hidden=True" leaves the entry on. Empty
        // content also counts as on.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

bool AutostartEntry::isEnabled()
{
    QFile file(path());
    // A missing or unreadable entry counts as off.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return contentEnabled(file.readAll());
}

QByteArray AutostartEntry::contentFor(const QString& program)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Vantorel\n"
                                        "Exec=%1\n"
                                        "Icon=vantorel\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeValue(execArgument(program)));
    return text.toUtf8();
}

std::optional<QString> AutostartEntry::install()
{
    return installFor(QCoreApplication::applicationFilePath());
}

std::optional<QString> AutostartEntry::installFor(const QString& program)
{
    const QString target = path();
    if (const int error = makeDirectory(QFileInfo(target).absolutePath()))
        return failure(error);
    QString reason;
    // The file is written with the private mode and replaces any existing entry in one step; an
    // empty reason is reported as EIO.
    if (!AtomicFile::write(target, contentFor(program), AtomicFile::privateMode, AtomicFile::Existing::Replace, {},
                           &reason))
        return reason.isEmpty() ? failure(EIO) : failure(reason);
    return std::nullopt;
}

std::optional<QString> AutostartEntry::remove()
{
    // Already missing (ENOENT) is success; any other unlink error is reported.
    if (::unlink(QFile::encodeName(path()).constData()) != 0 && errno != ENOENT)
        return failure(errno);
    return std::nullopt;
}
