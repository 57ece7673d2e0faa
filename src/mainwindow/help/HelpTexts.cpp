/*
 * Builds the help strings that depend on runtime values (the hotkey step, the records step and the
 * version line), plus the fixed privacy text and the compiled-in build id.
 */
#include "mainwindow/help/HelpTexts.h"

#include "foundation/L10n.h"

#include <QDir>

#ifndef VANTOREL_BUILD_ID
// Fallback for builds that do not define the macro, so buildId then returns an empty string.
#define VANTOREL_BUILD_ID ""
#endif

namespace HelpTexts {

QString hotkeyStep(const QString& inForce, const QString& doubleTap)
{
    // The double tap is tested before the empty case, but only for a non-empty value; when both
    // values are empty, the text naming the toggle command is used.
    if (inForce == doubleTap && !inForce.isEmpty())
        return L10n::tr(QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或双击左 Super 键。"));
    if (inForce.isEmpty())
        return L10n::tr(
            QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或用桌面快捷键运行 vantorel --toggle。"));
    return L10n::tr(QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或按 %@。"), {inForce});
}

QString recordsStep(const QString& folder)
{
    return L10n::tr(QStringLiteral("4. 记录在字幕运行时和停止时自动保存到「%@」。"),
                    {QDir::toNativeSeparators(folder)});
}

QString versionLine(const QString& version, const QString& build)
{
    // With version "1.2" and build "abc", this gives "v1.2 (abc) · " followed by the translated
    // tagline.
    return QLatin1Char('v') + (version.isEmpty() ? QStringLiteral("?") : version) + QStringLiteral(" (") + build +
           QStringLiteral(") · ") + L10n::tr(QStringLiteral("本地转写 + AI 翻译的会议实时字幕"));
}

QString privacy()
{
    return L10n::tr(QStringLiteral("音频只在本机转写，从不上传。转写出的文字、前一句上下文、术语表和会议称呼会发送到 "
                                   "Vantorel 服务器，并转交 AI 模型服务用于翻译和生成会议总结；服务器不保存内容。"
                                   "会议记录与总结只存在这台电脑上。"));
}

QString buildId()
{
    return QStringLiteral(VANTOREL_BUILD_ID);
}

} // namespace HelpTexts
