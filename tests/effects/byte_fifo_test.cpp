/*
 * Tests ByteFifo, a ring of bytes that counts bytes written and read. The tests cover data queued
 * across the ring's end, writes without a source that queue zeros, reserve growth, counters that
 * wrap at 2^32, and the limit on push. pattern makes recognisable data and take reads a given
 * size, expecting all of it.
 */
#include "engine/effects/byte_fifo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed) % 251);
    return bytes;
}

std::vector<unsigned char> take(ByteFifo& fifo, size_t size)
{
    std::vector<unsigned char> bytes(size);
    EXPECT_EQ(fifo.read(bytes.data(), size), size);
    return bytes;
}

// Leaves the ring with 10000 bytes of the pattern queued across its end.
void queue_wrapped(ByteFifo& fifo, const std::vector<unsigned char>& bytes)
{
    // Writing and reading 15000 bytes moves both positions 15000 into the ring. In a ring of 19200
    // (the capacity the reserve cases expect when asking for 100), the next 10000 bytes pass its
    // end by 5800.
    const std::vector<unsigned char> filler(15000, 0xEE);
    fifo.write(filler.data(), filler.size());
    take(fifo, filler.size());
    fifo.write(bytes.data(), bytes.size());
}

TEST(ByteFifoTest, WritesAndReadsAcrossTheEndOfTheRing)
{
    ByteFifo fifo;
    EXPECT_EQ(fifo.capacity(), ByteFifo::initial_capacity);
    const std::vector<unsigned char> bytes = pattern(10000, 1);
    queue_wrapped(fifo, bytes);
    EXPECT_EQ(fifo.queued(), 10000u);
    EXPECT_EQ(take(fifo, 10000), bytes);
    EXPECT_EQ(fifo.queued(), 0u);

    // No source: zeros, also across the end.
    fifo.write(nullptr, 9000);
    EXPECT_EQ(take(fifo, 9000), std::vector<unsigned char>(9000, 0));
    // 15000 + 10000 + 9000 = 34000 bytes in each direction.
    EXPECT_EQ(fifo.total_written(), 34000u);
    EXPECT_EQ(fifo.total_read(), 34000u);
    EXPECT_EQ(fifo.capacity(), ByteFifo::initial_capacity);

    fifo.clear();
    EXPECT_EQ(fifo.queued(), 0u);
    EXPECT_EQ(fifo.total_written(), 0u);
}

TEST(ByteFifoTest, ReserveKeepsWrappedBytesInOrderAndGrowsAtLeastTwofold)
{
    const struct {
        size_t asked;
        size_t capacity;
    } cases[] = {{100, 19200}, {19200, 19200}, {19201, 38400}, {100000, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        ByteFifo fifo;
        const std::vector<unsigned char> bytes = pattern(10000, 2);
        queue_wrapped(fifo, bytes);
        fifo.reserve(c.asked);
        EXPECT_EQ(fifo.capacity(), c.capacity);
        EXPECT_EQ(fifo.queued(), 10000u);
        // Fills the grown ring exactly, so bytes misplaced while growing would show in the reads.
        const std::vector<unsigned char> more = pattern(fifo.capacity() - 10000, 3);
        fifo.write(more.data(), more.size());
        EXPECT_EQ(take(fifo, 10000), bytes);
        EXPECT_EQ(take(fifo, more.size()), more);
    }
}

TEST(ByteFifoTest, QueuedBytesSurviveTheCountersWrapping)
{
    constexpr size_t chunk = 1 << 20;
    ByteFifo fifo;
    // Each 1 MiB write then fits without growing.
    fifo.reserve(chunk);
    std::vector<unsigned char> sink(chunk);
    // Move 2^32 - 100 bytes through the ring.
    std::uint64_t moved = 0;
    while (moved < (std::uint64_t{1} << 32) - 100) {
        const size_t n = static_cast<size_t>(std::min<std::uint64_t>(chunk, (std::uint64_t{1} << 32) - 100 - moved));
        fifo.write(nullptr, n);
        fifo.read(sink.data(), n);
        moved += n;
    }
    // 0xFFFFFF9C is 2^32 - 100.
    EXPECT_EQ(fifo.total_written(), 0xFFFFFF9Cu);

    const std::vector<unsigned char> bytes = pattern(300, 4);
    fifo.write(bytes.data(), bytes.size());
    // 2^32 - 100 + 300 = 2^32 + 200, so the counter has wrapped to 200 while queued still reads
    // 300.
    EXPECT_EQ(fifo.total_written(), 200u);
    EXPECT_EQ(fifo.queued(), 300u);
    EXPECT_EQ(take(fifo, 300), bytes);
    EXPECT_EQ(fifo.queued(), 0u);
}

TEST(ByteFifoTest, PushIsDroppedWholeOnceTwoMebibytesWait)
{
    ByteFifo fifo;
    EXPECT_TRUE(fifo.push(nullptr, ByteFifo::push_limit - 1));
    // Just below the limit: kept whole, even past it.
    const std::vector<unsigned char> bytes = pattern(10, 5);
    // The queue holds limit - 1 bytes, below the limit, so all 10 bytes are kept, leaving limit +
    // 9.
    EXPECT_TRUE(fifo.push(bytes.data(), bytes.size()));
    EXPECT_EQ(fifo.queued(), ByteFifo::push_limit + 9);
    // At or past the limit a push is refused, and none of its bytes are queued.
    EXPECT_FALSE(fifo.push(bytes.data(), 1));
    EXPECT_EQ(fifo.queued(), ByteFifo::push_limit + 9);

    EXPECT_EQ(take(fifo, ByteFifo::push_limit - 1), std::vector<unsigned char>(ByteFifo::push_limit - 1, 0));
    EXPECT_EQ(take(fifo, 10), bytes);
}

}  // namespace
