/*
 * Turns the session's inputs into the slab's plain values. displayedChunks keeps as many of the
 * newest non-marker chunks as capacity allows, and rows gives each one a Row whose line sizes
 * follow the font level and whose colours follow current and age. pending builds the lines of text
 * not yet cut into a chunk, and emptyLine picks the text of an empty slab. Display mode and size
 * scale are parsed from strings on every call, so unknown values fall back to both and 1.
 */
#include "surfaces/feed/CaptionRowModel.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "pipeline/text/TranslationText.h"

#include <QStringList>
#include <algorithm>

namespace CaptionRowModel {

namespace {
const QString kEllipsis = QStringLiteral("\u2026");

// The sizes of a caption line: the current row is larger and may wrap once.
Line captionLine(const QString& text, bool current, double scale)
{
    Line line;
    line.text = text;
    // At scale 1 the current row is 17 on 24 and may wrap to two lines, older rows are 15 on 21
    // with one line; at the large level (26/18) the current font is about 24.6.
    line.fontSize = (current ? 17 : 15) * scale;
    line.lineHeight = (current ? 24 : 21) * scale;
    line.weight = current ? QFont::Medium : QFont::Normal;
    line.lineLimit = current ? 2 : 1;
    return line;
}

// The smaller second line under a translation.
Line secondaryLine(const QString& text, double scale)
{
    Line line;
    line.text = text;
    line.fontSize = 13 * scale;
    line.lineHeight = 18 * scale;
    line.colour = &VTColor::textSecondary();
    line.elide = Qt::ElideLeft;
    return line;
}
} // namespace

DisplayMode displayMode(const QString& captionDisplay)
{
    if (captionDisplay == QLatin1String("source"))
        return DisplayMode::source;
    if (captionDisplay == QLatin1String("translation"))
        return DisplayMode::translation;
    return DisplayMode::both;
}

double sizeScale(const QString& fontLevel)
{
    if (fontLevel == QLatin1String("small"))
        return 15.0 / 18.0;
    if (fontLevel == QLatin1String("large"))
        return 26.0 / 18.0;
    return 1;
}

bool hasPending(const Inputs& in)
{
    return !in.pendingEn.isEmpty() || !in.pendingDraft.isEmpty();
}

int capacity(const Inputs& in)
{
    if (!in.island)
        return 3;
    const double s = sizeScale(in.captionFontLevel);
    const double rowHeight = 25 * s + 4;
    double k = 70;
    switch (displayMode(in.captionDisplay)) {
    case DisplayMode::source: k = 22; break;
    case DisplayMode::translation: k = 48; break;
    case DisplayMode::both: break;
    }
    // k is what the mode's fixed parts take at scale 1. For example, medium and both without a
    // banner give 137 − 70 = 67, and rows of 29 give 2; with a banner 27 gives 0. Small and source
    // give 118.7 / 24.8, so 4, clamped to 3.
    double available = 137 - k * s;
    if (in.hasBanner || in.paused)
        available -= 40; // once, even with both
    const int rows = int(available / std::max(rowHeight, 1.0)); // truncates towards zero
    return std::clamp(rows, 0, 3);
}

QList<CaptionChunk> displayedChunks(const Inputs& in)
{
    QList<CaptionChunk> shown;
    for (const CaptionChunk& chunk : in.visibleChunks) {
        if (!chunk.isMarker)
            shown.append(chunk);
    }
    // The newest chunk takes the place the pending block would otherwise use: capacity 2 keeps 3
    // chunks, or 2 while text is pending, and mid keeps the tail, so the oldest go first.
    const qsizetype keep = capacity(in) + (hasPending(in) ? 0 : 1);
    if (shown.size() > keep)
        shown = shown.mid(shown.size() - keep);
    return shown;
}

Row row(const CaptionChunk& chunk, bool current, int age, const Inputs& in)
{
    const DisplayMode mode = displayMode(in.captionDisplay);
    const double s = sizeScale(in.captionFontLevel);
    const bool untranslated = chunk.zh.isEmpty();
    // While translations are held back, an untranslated chunk shows its source in
    // the translation line (every mode but "source"), so nothing goes blank.
    const bool sourceInTranslationLine = untranslated && in.translationPaused && mode != DisplayMode::source;

    Row r;
    r.id = chunk.id;
    r.current = current;
    r.age = age;
    r.copyTranslation = chunk.zh;
    r.copySource = chunk.en;

    if (mode != DisplayMode::source) {
        QString text = chunk.displayTranslation();
        if (untranslated)
            text = sourceInTranslationLine ? chunk.en : kEllipsis;
        Line line = captionLine(text, current, s);
        if (untranslated)
            line.colour = &VTColor::textTertiary();
        else
            line.colour = current ? &VTColor::textPrimary() : &VTColor::historyInk();
        // Translated older rows fade by age: the row just above the current one (age 1) at 0.85,
        // older ones at 0.65, while untranslated lines keep full opacity.
        if (!current && !untranslated)
            line.opacity = age <= 1 ? 0.85 : 0.65;
        r.translation = line;
    }

    // The source shows under the current row in both mode and on every row in source mode. Compact
    // mode hides it while the translation is still missing, and it is never repeated when it
    // already fills the translation line.
    bool showSource = mode != DisplayMode::translation && (current || mode == DisplayMode::source);
    if (in.compactCaptions && mode != DisplayMode::source && untranslated)
        showSource = false;
    if (sourceInTranslationLine)
        showSource = false;
    if (showSource) {
        // When TranslationText returns an acknowledgement for the source, that text replaces it.
        const QString text = TranslationText::acknowledgement(chunk.en).value_or(chunk.en);
        Line line;
        // In source mode the source is the main line, but at normal weight, on one line and elided
        // at the left, so even the current row keeps its sentence's end in view.
        if (mode == DisplayMode::source) {
            line = captionLine(text, current, s);
            line.weight = QFont::Normal;
            line.lineLimit = 1;
            line.elide = Qt::ElideLeft;
            line.colour = &VTColor::textPrimary();
        } else {
            line = secondaryLine(text, s);
        }
        r.source = line;
    }
    return r;
}

QList<Row> rows(const Inputs& in)
{
    const QList<CaptionChunk> shown = displayedChunks(in);
    const bool pendingText = hasPending(in);
    const int n = int(shown.size());
    QList<Row> result;
    for (int offset = 0; offset < n; ++offset) {
        // While text is pending, the pending block is current instead, so no row is and ages count
        // from 1 (three rows get 3, 2, 1); otherwise the last row is current at age 0 and the
        // others get 2 and 1.
        const bool current = !pendingText && offset == n - 1;
        const int age = pendingText ? n - offset : n - offset - 1;
        result.append(row(shown[offset], current, age, in));
    }
    return result;
}

Pending pending(const Inputs& in)
{
    Pending p;
    const DisplayMode mode = displayMode(in.captionDisplay);
    const double s = sizeScale(in.captionFontLevel);
    // The draft takes the current row's size in every mode but source; the pending source gets the
    // smaller secondary line in every mode but translation.
    if (mode != DisplayMode::source && !in.pendingDraft.isEmpty()) {
        Line line = captionLine(in.pendingDraft, true, s);
        line.colour = &VTColor::textPrimary();
        p.draft = line;
    }
    if (mode != DisplayMode::translation && !in.pendingEn.isEmpty())
        p.source = secondaryLine(in.pendingEn, s);
    return p;
}

EmptyLine emptyLine(const Inputs& in)
{
    EmptyLine line;
    line.warning = in.silentTooLong;
    // A stopped session shows its status; otherwise a stalled input outranks silence. The warning
    // flag follows silentTooLong even when another text wins.
    if (!in.running)
        line.text = in.status;
    else if (in.audioStalled)
        line.text = L10n::tr(QStringLiteral("音频输入停止了：检查输出设备是否被拔掉"));
    else if (in.silentTooLong)
        line.text = L10n::tr(QStringLiteral("没听到声音"));
    else
        line.text = L10n::tr(QStringLiteral("正在听…"));
    return line;
}

QString copyAllText(const QList<CaptionChunk>& chunks)
{
    QStringList translations;
    for (const CaptionChunk& chunk : chunks) {
        if (!chunk.isMarker && !chunk.zh.isEmpty())
            translations.append(chunk.zh);
    }
    return translations.join(QLatin1Char('\n'));
}

} // namespace CaptionRowModel
