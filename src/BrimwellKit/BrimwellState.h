#pragma once
// The presentation state of a presenter, and the slot a content widget sits in.

enum class BrimwellState {
    Expanded,
    Compact,
    Hidden,
};

enum class BrimwellSection {
    Expanded,
    CompactLeading,  // left of the housing
    CompactTrailing, // right of the housing
};
