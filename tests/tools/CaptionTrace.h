#pragma once
// vt-captions --trace: what the recogniser and the chunk cutting did, one
// line per event, for tests that judge how steady the captions were.
//
//   utterance: <length> s of audio <from>-<to>, final at <at>: <text>
//                                 a final result: how much audio its words
//                                 span and where (seconds of the engine run's
//                                 audio, decoder frames), and when it arrived
//                                 (seconds since the session started, wall
//                                 clock). The gap between <to> and <at> grows
//                                 when the decoder falls behind real time.
//                                 Unknown figures read -1.
//   volatile: <text>              the recogniser's provisional words changed
//                                 (empty when they were dropped or became final)
//   cut: <source>                 a chunk was cut (or came back)
//   withdrawn: <source>           a revision withdrew a chunk
//
// Utterances and provisional words only while a session runs or drains its
// last words.
#include "session/CaptionState.h"

#include "foundation/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

inline void traceCaptions(CaptionState& state, std::function<void(const QString&, const QString&)> print)
{
    struct Trace {
        QHash<QUuid, QString> shown; // chunk id -> source
    };
    auto trace = std::make_shared<Trace>();
    const auto live = [&state] { return state.running() || state.drainingTranscription(); };

    QObject::connect(&state, &CaptionState::finalHeard, &state,
                     [&state, live, print](const QString& text, double audioFrom, double audioTo) {
                         const QString words = text.simplified();
                         if (!live() || words.isEmpty())
                             return;
                         const bool spanned = audioFrom >= 0 && audioTo >= audioFrom;
                         const double length = spanned ? audioTo - audioFrom : -1;
                         const std::optional<QDateTime> started = state.sessionStartedAt();
                         const double at = started ? double(started->msecsTo(state.clock().now())) / 1000.0 : -1;
                         print(QStringLiteral("utterance: "),
                               QString::number(length, 'f', 2) + QStringLiteral(" s of audio ") +
                                   QString::number(spanned ? audioFrom : -1, 'f', 2) + u'-' +
                                   QString::number(spanned ? audioTo : -1, 'f', 2) + QStringLiteral(", final at ") +
                                   QString::number(at, 'f', 2) + QStringLiteral(": ") + words);
                     });
    QObject::connect(&state, &CaptionState::volatileEnChanged, &state, [&state, live, print] {
        if (live())
            print(QStringLiteral("volatile: "), state.volatileEn().simplified());
    });
    QObject::connect(&state, &CaptionState::chunksChanged, &state, [&state, trace, print] {
        QHash<QUuid, QString> now;
        for (const CaptionChunk& chunk : state.chunks()) {
            if (chunk.isMarker)
                continue;
            now.insert(chunk.id, chunk.en);
            if (!trace->shown.contains(chunk.id))
                print(QStringLiteral("cut: "), chunk.en);
        }
        for (auto it = trace->shown.cbegin(); it != trace->shown.cend(); ++it)
            if (!now.contains(it.key()))
                print(QStringLiteral("withdrawn: "), it.value());
        trace->shown = std::move(now);
    });
}
