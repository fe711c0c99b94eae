/*
 * Keeps the bytes in one vector with a read offset and a queued count, all under one mutex; the
 * write position is worked out from the two and is not stored.
 */
#include "platform/audio/packet_ring.h"

#include <algorithm>
#include <cstring>

namespace audio {

void PacketRing::reset(std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    m_buffer.assign(capacity, 0);
    m_read = 0;
    m_queued = 0;
}

bool PacketRing::write(const void* data, std::size_t n)
{
    std::lock_guard lock(m_mutex);
    const std::size_t capacity = m_buffer.size();
    if (n > capacity - m_queued)
        return false;
    // Writes begin just past the queued bytes and wrap to the front. Example: capacity 8, read 6,
    // queued 1 and n 4 give start 7, one byte at 7 and three at 0. The max keeps the modulo
    // defined at capacity 0.
    const std::size_t start = (m_read + m_queued) % std::max<std::size_t>(capacity, 1);
    const std::size_t first = std::min(n, capacity - start);
    const auto* source = static_cast<const std::uint8_t*>(data);
    if (source) {
        std::memcpy(m_buffer.data() + start, source, first);
        std::memcpy(m_buffer.data(), source + first, n - first);
    } else {
        std::memset(m_buffer.data() + start, 0, first);
        std::memset(m_buffer.data(), 0, n - first);
    }
    m_queued += n;
    return true;
}

std::size_t PacketRing::peek(const std::uint8_t*& data)
{
    std::lock_guard lock(m_mutex);
    data = m_buffer.data() + m_read;
    return std::min(m_queued, m_buffer.size() - m_read);
}

void PacketRing::consume(std::size_t n)
{
    std::lock_guard lock(m_mutex);
    n = std::min(n, m_queued);
    // Returning here also stops the modulo below from dividing by the size of an empty buffer.
    if (n == 0)
        return;
    m_read = (m_read + n) % m_buffer.size();
    m_queued -= n;
}

}  // namespace audio
