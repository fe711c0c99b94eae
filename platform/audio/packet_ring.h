#pragma once
// The bytes a capture stream has received and its reader has not yet taken. One writer (the
// server's callback) copies in; one reader looks at the oldest contiguous bytes in place and
// then consumes them. A write that does not fit is dropped whole, so the writer never waits.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace audio {

class PacketRing {
public:
    // Empties the ring and gives it the capacity.
    void reset(std::size_t capacity);
    // Copies n bytes in (zeros when data is null); false when they do not fit.
    bool write(const void* data, std::size_t n);
    // The oldest queued bytes that lie in one piece; 0 when empty. They stay valid until consumed.
    std::size_t peek(const std::uint8_t*& data);
    void consume(std::size_t n);
    std::size_t capacity() const { return m_buffer.size(); }

private:
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_read = 0;
    std::size_t m_queued = 0;
};

}  // namespace audio
