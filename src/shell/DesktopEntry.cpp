/*
 * Registers the application with the desktop: it writes a desktop entry whose Exec points at the
 * given executable, and the application icon as PNG files at each hicolor size under the user's
 * data folder. Unchanged files are left alone. Only when every file is in place are the external
 * tools started that make the entry handle vantorel: links and refresh the desktop database.
 */
#include "shell/DesktopEntry.h"

#include "platform/AtomicFile.h"
#include "shell/BrandIcons.h"
#include "shell/ShellLog.h"
#include "shell/DesktopEntryTemplate.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace {
// One PNG per size, each placed in the hicolor folder "NxN".
constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

bool writeIfChanged(const QString& path, const QByteArray& data)
{
    QFile existing(path);
    // Identical content is not rewritten, so repeated launches leave the files untouched.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString error;
    if (!AtomicFile::write(path, data, AtomicFile::documentMode, AtomicFile::Existing::Replace, {}, &error)) {
        qCWarning(lcShell) << "could not write" << path << error;
        return false;
    }
    return true;
}

QByteArray iconPng(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so the corners outside the rounded tile stay clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    BrandIcons::drawAppIcon(painter, QRectF(0, 0, size, size));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void startIfInstalled(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    // A missing tool or a failed start is only logged; the started process is not waited for.
    if (path.isEmpty() || !QProcess::startDetached(path, arguments))
        qCInfo(lcShell) << program << "not run";
}
} // namespace

QString DesktopEntry::text(const QString& executable)
{
    // Exec quoting per the desktop entry rules: the path in double quotes with
    // ", `, $ and \ escaped.
    QString quoted = executable;
    // The backslash is escaped first; otherwise the backslashes added for the other characters
    // would be doubled again. For example, a"b becomes a\"b.
    for (const char* c : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    return QString::fromUtf8(desktopEntryTemplate)
        .replace(QLatin1String("@VANTOREL_EXECUTABLE@"), QLatin1Char('"') + quoted + QLatin1Char('"'));
}

bool DesktopEntry::install(const QString& executable, QString dataHome)
{
    if (dataHome.isEmpty())
        dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return false;
    const QString applications = dataHome + QStringLiteral("/applications");
    bool ok = writeIfChanged(applications + QStringLiteral("/vantorel.desktop"), text(executable).toUtf8());
    for (int size : iconSizes) {
        const QString path = QStringLiteral("%1/icons/hicolor/%2x%2/apps/vantorel.png").arg(dataHome).arg(size);
        // ok is on the right of &&, so each size is still written after an earlier failure.
        ok = writeIfChanged(path, iconPng(size)) && ok;
    }
    // The handler registration and database update run only when every file was written.
    if (!ok)
        return false;
    startIfInstalled(QStringLiteral("xdg-mime"),
                     {QStringLiteral("default"), QStringLiteral("vantorel.desktop"),
                      QStringLiteral("x-scheme-handler/vantorel")});
    startIfInstalled(QStringLiteral("update-desktop-database"), {applications});
    return true;
}
