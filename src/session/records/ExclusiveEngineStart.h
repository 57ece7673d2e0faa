#pragma once
// Makes an engine restart exclusive: set before a resume starts the engine, and
// a second start is refused while it is set.
struct ExclusiveEngineStart {
    bool inFlight = false;
    bool operator==(const ExclusiveEngineStart&) const = default;
};
