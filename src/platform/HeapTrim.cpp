#include "platform/HeapTrim.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr int kReleaseBound = 128 * 1024;
} // namespace

bool HeapTrim::keepReleaseBoundsFixed()
{
#if defined(__GLIBC__)
    if constexpr (cLibraryAllocatorInUse()) {
        // Setting either bound stops the library from raising both.
        const bool trim = mallopt(M_TRIM_THRESHOLD, kReleaseBound) == 1;
        const bool map = mallopt(M_MMAP_THRESHOLD, kReleaseBound) == 1;
        return trim && map;
    }
#endif
    return false;
}

bool HeapTrim::releaseFreedMemory()
{
#if defined(__GLIBC__)
    if constexpr (cLibraryAllocatorInUse())
        return malloc_trim(0) != 0;
#endif
    return false;
}
