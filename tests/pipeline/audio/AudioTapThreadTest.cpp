/*
 * Checks AudioTapThread's gathering: bytes pushed in pieces reach the block as whole buffers that
 * are each at least the gathering size, and any shorter remainder is handed on at finish. With a
 * gathering size of 0, each piece passes through as it is. handedOn pushes a running byte count,
 * so the joined buffers can be compared with the same sequence built directly.
 */
#include "pipeline/audio/AudioTapThread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Runs pushes of the given sizes through a tap thread gathering `gather` bytes
// and returns the buffers its block was handed, in order.
std::vector<std::vector<std::uint8_t>> handedOn(std::size_t gather, const std::vector<std::size_t>& pieces)
{
    std::vector<std::vector<std::uint8_t>> buffers;
    // The block keeps a copy of each buffer's bytes, and the caller reads the vector only after
    // finish.
    AudioTapThread tap([&](const AudioBufferList& list, const AudioFormat&) {
        const auto* data = static_cast<const std::uint8_t*>(list.buffers[0].data);
        buffers.emplace_back(data, data + list.buffers[0].byteSize);
    });
    tap.setGathering(gather);
    tap.start();
    std::uint8_t next = 0;
    for (std::size_t size : pieces) {
        std::vector<std::uint8_t> piece(size);
        for (auto& byte : piece)
            byte = next++;
        tap.push(piece.data(), piece.size());
    }
    tap.finish(); // joins: nothing is handed on after this
    return buffers;
}

} // namespace

TEST(AudioTapThread, GatheredPiecesAreHandedOnWholeInOrderWithTheTailAtFinish)
{
    struct Case {
        const char* what;
        std::size_t gather;
        std::vector<std::size_t> pieces;
        std::vector<std::size_t> sizes; // of the buffers handed on
    };
    // Worked case: 1000 + 1000 = 2000 reaches 1600 and goes on whole, 3000 reaches it alone, and
    // the 10 left over come at finish; seven 320s give 1600 at the fifth piece and a 640 tail.
    const Case cases[] = {
        {"no gathering: each piece is a buffer", 0, {320, 320, 100}, {320, 320, 100}},
        {"short pieces joined to the size", 1600, {320, 320, 320, 320, 320, 320, 320}, {1600, 640}},
        {"a piece past the size is not split", 1600, {1000, 1000, 3000, 10}, {2000, 3000, 10}},
        {"a tail shorter than the size still reaches the block", 1600, {320}, {320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto buffers = handedOn(c.gather, c.pieces);
        std::vector<std::size_t> sizes;
        std::vector<std::uint8_t> joined;
        for (const auto& buffer : buffers) {
            sizes.push_back(buffer.size());
            joined.insert(joined.end(), buffer.begin(), buffer.end());
        }
        EXPECT_EQ(sizes, c.sizes);
        std::vector<std::uint8_t> expected(std::accumulate(c.pieces.begin(), c.pieces.end(), std::size_t(0)));
        std::uint8_t next = 0;
        for (auto& byte : expected)
            byte = next++;
        EXPECT_EQ(joined, expected) << "every byte once, in order";
    }
}
