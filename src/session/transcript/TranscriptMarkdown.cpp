/*
 * Builds a transcript's Markdown as one string: a header list, then one block per chunk with text,
 * each line ended by a newline.
 */
#include "session/transcript/TranscriptMarkdown.h"

#include "foundation/L10n.h"
#include "session/transcript/TranscriptNaming.h"

namespace TranscriptMarkdown {

QString offset(const QDateTime& start, const QDateTime& at)
{
    // Integer division drops partial seconds and negatives clamp to 0; e.g. 3 725 500 ms gives
    // 3725 s, which is "01:02:05", and hours past 99 just widen the field.
    const qint64 seconds = std::max<qint64>(0, start.msecsTo(at) / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString render(const Input& input)
{
    const auto line = [](QString& out, const QString& text = {}) {
        out += text;
        out += QLatin1Char('\n');
    };
    QString out;
    line(out, QStringLiteral("# ") + L10n::tr(QStringLiteral("会议字幕记录")));
    line(out);
    line(out, QStringLiteral("- ") + L10n::tr(QStringLiteral("开始")) + QStringLiteral(": ")
                  + TranscriptNaming::fileStamp(input.startedAt));
    if (!input.meetingTitle.isEmpty())
        line(out, QStringLiteral("- ") + L10n::tr(QStringLiteral("会议")) + QStringLiteral(": ") + input.meetingTitle);
    line(out, QStringLiteral("- ") + L10n::tr(QStringLiteral("会议语言")) + QStringLiteral(": ")
                  + input.meetingLocaleIDs.join(QStringLiteral(" \u2192 ")));
    line(out, QStringLiteral("- ") + L10n::tr(QStringLiteral("译文语言")) + QStringLiteral(": ") + input.targetLanguage);
    line(out);
    line(out, QStringLiteral("---"));
    line(out);

    for (const CaptionChunk& chunk : input.chunks) {
        // Chunks with an empty source are skipped, markers included.
        if (chunk.en.isEmpty())
            continue;
        if (chunk.isMarker) {
            line(out, QStringLiteral("---"));
            line(out);
            line(out, QLatin1Char('*') + chunk.en + QLatin1Char('*'));
            line(out);
            line(out, QStringLiteral("---"));
            line(out);
            continue;
        }
        // The heard time is preferred to the creation time for the offset.
        line(out, QLatin1Char('`') + offset(input.startedAt, chunk.heardAt.value_or(chunk.createdAt)) + QStringLiteral("` ") + chunk.en);
        line(out);
        // A "⚠" translation still leaves its blank line, so each speech block keeps four lines.
        line(out, chunk.zh.startsWith(QChar(0x26A0)) ? QString() : chunk.displayTranslation());
        line(out);
    }
    return out;
}

} // namespace TranscriptMarkdown
