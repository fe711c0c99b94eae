/*
 * Buffers text in a fixed 4096-byte array and sends it to a descriptor with raw write(2), so a
 * crash handler can report without allocating. Every formatting method (text, address, decimal,
 * file_contents) goes through bytes, which flushes whenever the buffer fills. Flush retries on
 * EINTR and sets m_ok false for good on the first failed write, after which nothing more reaches
 * the descriptor. The caller must call flush at the end, or whatever is still buffered is never
 * written.
 */
#include "platform/crash/signal_safe_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace crash {

// Copies in pieces no larger than the free room. A full buffer is flushed first, and if that flush
// fails the rest of this call's data is dropped.
void SignalSafeWriter::bytes(const char* data, std::size_t count)
{
    while (count > 0) {
        if (m_used == sizeof m_buffer && !flush())
            return;
        const std::size_t room = sizeof m_buffer - m_used;
        const std::size_t chunk = count < room ? count : room;
        std::memcpy(m_buffer + m_used, data, chunk);
        m_used += chunk;
        data += chunk;
        count -= chunk;
    }
}

void SignalSafeWriter::text(const char* text)
{
    bytes(text, std::strlen(text));
}

void SignalSafeWriter::address(std::uintptr_t value)
{
    // Two characters for "0x" plus two hex digits per byte of the value: 18 on a 64-bit target, so
    // every address prints at the same width.
    char digits[2 + 2 * sizeof value];
    digits[0] = '0';
    digits[1] = 'x';
    // Fills from the right, one nibble per digit, so leading zeros come out naturally; on 64-bit,
    // 0x2a becomes "0x000000000000002a".
    for (std::size_t i = sizeof digits; i > 2; --i, value >>= 4)
        digits[i - 1] = "0123456789abcdef"[value & 0xF];
    bytes(digits, sizeof digits);
}

void SignalSafeWriter::decimal(long value)
{
    char digits[24];
    std::size_t start = sizeof digits;
    // Negating in unsigned arithmetic keeps the most negative long from overflowing.
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                        : static_cast<unsigned long>(value);
    // A do-while loop, so zero still yields the single digit "0". 24 characters hold any 64-bit
    // long with its sign.
    do {
        digits[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--start] = '-';
    bytes(digits + start, sizeof digits - start);
}

bool SignalSafeWriter::file_contents(const char* path)
{
    const int source = open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    bool complete = true;
    char chunk[1024];
    for (;;) {
        const ssize_t count = read(source, chunk, sizeof chunk);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            complete = false;
            break;
        }
        bytes(chunk, static_cast<std::size_t>(count));
    }
    close(source);
    return complete;
}

bool SignalSafeWriter::flush()
{
    std::size_t done = 0;
    while (m_ok && done < m_used) {
        const ssize_t count = write(m_fd, m_buffer + done, m_used - done);
        // An interrupted write is simply retried. Any other failure, including a zero count, marks
        // the writer failed.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            m_ok = false;
        else
            done += static_cast<std::size_t>(count);
    }
    // The buffer is emptied even after a failure, so bytes never spins on a full buffer that can
    // no longer drain.
    m_used = 0;
    return m_ok;
}

}  // namespace crash
