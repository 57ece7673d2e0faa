#pragma once
// The Markdown text of a session's transcript, rewritten whole at every save:
//
//   # 会议字幕记录
//
//   - 开始: 2026-03-05 14.02.33
//   - 会议: Weekly sync              (only with a calendar meeting title)
//   - 会议语言: en_US → ja_JP
//   - 译文语言: Simplified Chinese
//
//   ---
//
// then per chunk with text, in order, a marker block ("---", "*text*", "---")
// or a speech block: "`HH:MM:SS` source", then the translation line (empty
// for a translation that starts with "⚠"; " …" appended while it streams).
// Offsets count from the session start, hours unwrapped. Labels follow the
// UI language in force (L10n::tr); texts go in unescaped. Main thread.
#include "session/records/CaptionChunk.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace TranscriptMarkdown {

struct Input {
    QList<CaptionChunk> chunks;
    QDateTime startedAt;
    QString meetingTitle; // the cleaned record title; empty: no meeting line
    QStringList meetingLocaleIDs;
    QString targetLanguage;
};

QString render(const Input& input);
// "%02d:%02d:%02d" of the whole seconds from `start` to `at` (0 when negative).
QString offset(const QDateTime& start, const QDateTime& at);

} // namespace TranscriptMarkdown
