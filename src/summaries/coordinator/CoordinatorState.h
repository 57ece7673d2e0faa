#pragma once
// Where the summary coordinator's current meeting stands. Every kind but idle
// carries the meeting's generation; failed also carries the failure's message.
#include <QString>
#include <QtGlobal>

struct CoordinatorState {
    enum class Kind {
        active,     // meeting open; incremental requests allowed
        finalizing, // meeting stopped; final requests under way
        finished,   // final summary stored
        failed,     // last request (or finalisation) failed
        idle,       // no meeting has begun yet
    };

    Kind kind = Kind::idle;
    qint64 generation = 0;
    QString message; // failed only: equals the coordinator's lastError

    static CoordinatorState active(qint64 g) { return {Kind::active, g, {}}; }
    static CoordinatorState finalizing(qint64 g) { return {Kind::finalizing, g, {}}; }
    static CoordinatorState finished(qint64 g) { return {Kind::finished, g, {}}; }
    static CoordinatorState failed(qint64 g, const QString& message) { return {Kind::failed, g, message}; }

    bool is(Kind k) const { return kind == k; }
    bool operator==(const CoordinatorState&) const = default;
};
