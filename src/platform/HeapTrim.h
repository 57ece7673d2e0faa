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

// Whether this build allocates through the C library's malloc. A sanitizer
// that brings an allocator of its own (address, thread) replaces it; the C
// library's heaps then hold nothing of ours, and walking them is no business
// of this program: neither call below reaches the C library in such a build,
// and both return false.
constexpr bool cLibraryAllocatorInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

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
