/*
 * Copies the caption state's flags into a plain struct and turns them into a tray status, its
 * localised text and the tooltip. label and toolTip both go through status(), so the rule order
 * there decides all three.
 */
#include "shell/MenuStatusFlags.h"

#include "foundation/L10n.h"
#include "session/CaptionState.h"

MenuStatusFlags MenuStatusFlags::of(const CaptionState& state)
{
    MenuStatusFlags flags;
    flags.running = state.running();
    flags.starting = state.starting();
    flags.paused = state.paused();
    flags.translationPaused = state.translationPaused();
    flags.resuming = state.resuming();
    flags.switchingMeetingLanguage = state.switchingMeetingLanguage();
    flags.audioStalled = state.audioStalled();
    flags.silentTooLong = state.silentTooLong();
    return flags;
}

CaptionMenuStatus MenuStatusFlags::status() const
{
    // Transitional states win over everything else: a resuming session that is running still shows
    // starting, and so does a starting one that is not yet running.
    if (resuming || starting || switchingMeetingLanguage)
        return CaptionMenuStatus::starting;
    if (!running)
        return CaptionMenuStatus::idle;
    if (paused)
        return CaptionMenuStatus::paused;
    if (translationPaused)
        return CaptionMenuStatus::translationPaused;
    return CaptionMenuStatus::running;
}

QString MenuStatusFlags::label() const
{
    switch (status()) {
    case CaptionMenuStatus::idle:
        return L10n::tr(QStringLiteral("已停止"));
    case CaptionMenuStatus::starting:
        return L10n::tr(QStringLiteral("启动中…"));
    case CaptionMenuStatus::paused:
        return L10n::tr(QStringLiteral("已暂停"));
    case CaptionMenuStatus::translationPaused:
        return L10n::tr(QStringLiteral("翻译已暂停"));
    case CaptionMenuStatus::running:
        break;
    }
    // Stalled audio outranks silence, so with both flags set the label reports the stalled input.
    if (audioStalled)
        return L10n::tr(QStringLiteral("音频输入停止了：检查输出设备是否被拔掉"));
    if (silentTooLong)
        return L10n::tr(QStringLiteral("没听到声音"));
    return L10n::tr(QStringLiteral("正在听…"));
}

QString MenuStatusFlags::toolTip() const
{
    // The tooltip always carries the product name, a middle dot and the current label.
    return L10n::tr(QStringLiteral("Vantorel 字幕")) + QStringLiteral(" \u00b7 ") + label();
}
