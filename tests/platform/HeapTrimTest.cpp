#include "platform/HeapTrim.h"
#include "support/GlibcMalloc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// This process's resident memory in bytes, from /proc.
long long residentBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long long size = 0;
    long long resident = -1;
    if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

} // namespace

// As a decoder does: many small blocks built on a worker thread, nearly all
// freed there, a few left standing among them, so no free page is at the top
// of the worker's arena.
TEST(HeapTrimTest, FreedPagesAmongLiveBlocksOfAWorkersArenaGoBackToTheSystem)
{
    if (!glibcMallocInUse())
        GTEST_SKIP() << sanitizerAllocatorReason;
    constexpr std::size_t kBlocks = 96 * 1024;
    constexpr std::size_t kBlockBytes = 512;
    constexpr std::size_t kKeepEvery = 64;
    std::vector<std::unique_ptr<char[]>> kept;
    std::thread worker([&] {
        std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
        for (auto& block : blocks) {
            block = std::make_unique<char[]>(kBlockBytes);
            std::memset(block.get(), 1, kBlockBytes);
        }
        for (std::size_t i = 0; i < kBlocks; ++i) {
            if (i % kKeepEvery == kKeepEvery - 1)
                kept.push_back(std::move(blocks[i]));
        }
    });
    worker.join();

    const long long before = residentBytes();
    ASSERT_GT(before, 0);
    EXPECT_TRUE(HeapTrim::releaseFreedMemory());
    const long long after = residentBytes();
    // About 48 MB were freed, in 32 KiB holes: most of it goes.
    EXPECT_GE(before - after, 24LL * 1024 * 1024) << "resident before " << before << ", after " << after;
    for (const auto& block : kept)
        EXPECT_EQ(block[0], 1); // the live blocks are untouched
}

// As a session does with fixed bounds: a worker frees a large block (which by
// default raises both bounds to its size) and then a large structure of small
// blocks. Its arena's free top goes back as it is freed, without a trim.
TEST(HeapTrimTest, WithFixedBoundsAWorkersFreedArenaTopGoesBackAtOnce)
{
    if (!glibcMallocInUse())
        GTEST_SKIP() << sanitizerAllocatorReason;
    ASSERT_TRUE(HeapTrim::keepReleaseBoundsFixed());
    const long long before = residentBytes();
    ASSERT_GT(before, 0);
    long long atPeak = 0;
    std::thread worker([&] {
        {
            const auto large = std::make_unique<char[]>(16 * 1024 * 1024);
            std::memset(large.get(), 1, 16 * 1024 * 1024);
        }
        std::vector<std::unique_ptr<char[]>> blocks(40 * 1024);
        for (auto& block : blocks) {
            block = std::make_unique<char[]>(512);
            std::memset(block.get(), 1, 512);
        }
        atPeak = residentBytes();
    });
    worker.join();
    const long long after = residentBytes();
    ASSERT_GE(atPeak - before, 16LL * 1024 * 1024) << "the blocks were not made resident";
    EXPECT_LE(after - before, 4LL * 1024 * 1024)
        << "resident before " << before << ", with the blocks " << atPeak << ", after " << after;
}
