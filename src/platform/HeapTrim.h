#pragma once
// Hands memory that the program has freed back to the system.
//
// The C library keeps freed memory for later allocations, in the arena of the
// thread that allocated it. By default it also raises its bounds with the
// largest block freed so far: once a block of some MB is freed, blocks below
// that size come from the arenas instead of their own mappings, and an arena's
// free top is given back only when it is twice that large. A speech decoder
// (about 100 MB, built and freed on a worker thread each session) therefore
// leaves tens of MB resident in worker arenas after it is gone.
namespace HeapTrim {

// Fixes both bounds at the library's initial 128 KiB for the rest of the
// process: larger blocks get mappings of their own, unmapped when freed, and
// an arena's free top above that is given back as soon as it is freed. Call
// once, first thing in main(). False when the library has no such setting.
bool keepReleaseBoundsFixed();

// Returns the whole free pages inside every arena (free memory between live
// blocks, which no bound gives back). Walks the free lists, a few
// milliseconds. Any thread. True when any memory went back.
bool releaseFreedMemory();

} // namespace HeapTrim
