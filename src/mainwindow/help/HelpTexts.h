#pragma once
// The texts of the help page that change with the machine: the hotkey in the
// second step, the records folder in the fourth, and the about block's version
// line. Pure; main thread (texts are looked up).
#include <QString>

namespace HelpTexts {

// "2. … 或按 <hotkey>。" with the hotkey in force (GlobalHotkey::inForceDisplay());
// the double tap (`inForce` equal to `doubleTap`) has a step of its own, as
// it is no key to press; where there is none (a Wayland session without a
// bound shortcut), the step names the command to bind in the desktop's own
// shortcut settings.
QString hotkeyStep(const QString& inForce, const QString& doubleTap);

// "4. 记录在字幕运行时和停止时自动保存到「<folder>」。" with the folder's plain path.
QString recordsStep(const QString& folder);

// "v<version> (<build>) · 本地转写 + AI 翻译的会议实时字幕"; "?" stands for an
// empty version, an empty build leaves the parentheses empty.
QString versionLine(const QString& version, const QString& build);

// What leaves the machine and what stays on it.
QString privacy();

// The build this program was made from, fixed when the build was configured
// (the short commit of a git checkout); empty when unknown.
QString buildId();

} // namespace HelpTexts
