#pragma once
// A ring of bytes between two threads' worth of code; the owner does the locking. The total
// read and written counters are 32-bit and may wrap: the bytes queued are their difference
// modulo 2^32. Callers reserve room before they write and never read more than is queued.

#include <cstddef>
#include <cstdint>

class ByteFifo {
public:
    static constexpr std::size_t initial_capacity = 19200;
    // A queue between recording threads drops a whole push once this many bytes wait in it.
    static constexpr std::size_t push_limit = 2097152;

    ByteFifo();
    ~ByteFifo();
    ByteFifo(const ByteFifo&) = delete;
    ByteFifo& operator=(const ByteFifo&) = delete;

    // Makes room for n bytes in all, keeping the queued bytes in order. Grows to at least twice
    // the capacity, so a queue fed in small pushes is not copied on every one. std::bad_alloc on
    // failure.
    void reserve(std::size_t n);
    // Copies n bytes in (zeros when source is null); returns n.
    std::size_t write(const void* source, std::size_t n);
    // Copies n bytes out; returns n.
    std::size_t read(void* destination, std::size_t n);
    // Queues n bytes (zeros when source is null) unless push_limit bytes or more already wait;
    // returns whether they were queued. The producer never blocks on a full queue.
    bool push(const void* source, std::size_t n);
    // Empties the ring without freeing it.
    void clear();

    std::uint32_t queued() const { return m_total_written - m_total_read; }
    std::size_t capacity() const { return static_cast<std::size_t>(m_end - m_begin); }
    std::uint32_t total_read() const { return m_total_read; }
    std::uint32_t total_written() const { return m_total_written; }

private:
    unsigned char* m_begin;
    unsigned char* m_end;
    unsigned char* m_read;
    unsigned char* m_write;
    std::uint32_t m_total_read = 0;
    std::uint32_t m_total_written = 0;
};
