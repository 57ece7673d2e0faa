#pragma once
// Whether the programs of this build allocate through glibc's malloc. The
// address sanitizer brings an allocator of its own, which holds freed blocks
// back in quarantine: the tests that measure how memory goes back to the
// system have nothing to measure in such a build, and say so when they skip.
#include "platform/HeapTrim.h"

constexpr bool glibcMallocInUse()
{
    return HeapTrim::cLibraryAllocatorInUse();
}

inline constexpr const char* sanitizerAllocatorReason =
    "the address sanitizer's allocator replaces glibc's malloc and keeps freed memory in quarantine";
