#pragma once
// vt-captions --trace: what the recogniser and the chunk cutting did, one
// line per event, for tests that judge how steady the captions were.
//
//   utterance: <seconds> <text>   a final result: its text, and how long its
//                                 provisional text was on screen before it
//   cut: <source>                 a chunk was cut (or came back)
//   withdrawn: <source>           a revision withdrew a chunk
//
// Utterances only while a session runs or drains its last words.
#include "session/CaptionState.h"

#include <QElapsedTimer>
#include <QHash>
#include <QUuid>

#include <functional>
#include <memory>

inline void traceCaptions(CaptionState& state, std::function<void(const QString&, const QString&)> print)
{
    struct Trace {
        QHash<QUuid, QString> shown; // chunk id -> source
        QElapsedTimer clock;
        qint64 openedAt = -1; // when the current utterance's first provisional text came
        qsizetype committed = 0;
    };
    auto trace = std::make_shared<Trace>();
    trace->clock.start();
    const auto live = [&state] { return state.running() || state.drainingTranscription(); };

    QObject::connect(&state, &CaptionState::volatileEnChanged, &state, [&state, trace, live] {
        if (live() && trace->openedAt < 0 && !state.volatileEn().trimmed().isEmpty())
            trace->openedAt = trace->clock.elapsed();
    });
    QObject::connect(&state, &CaptionState::committedEnChanged, &state, [&state, trace, live, print] {
        const QString committed = state.committedEn();
        const qsizetype before = trace->committed;
        trace->committed = committed.size();
        // A final grows the committed text; a trim of cut text shrinks it.
        if (!live() || committed.size() <= before)
            return;
        const qint64 now = trace->clock.elapsed();
        const double seconds = trace->openedAt < 0 ? 0.0 : double(now - trace->openedAt) / 1000.0;
        trace->openedAt = -1;
        print(QStringLiteral("utterance: "),
              QString::number(seconds, 'f', 2) + u' ' + committed.mid(before).trimmed());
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
