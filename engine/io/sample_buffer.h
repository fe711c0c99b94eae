#pragma once
// A growable scratch byte buffer. resize(n) puts n zeroed bytes in use; when it has to grow it
// takes the larger of twice its capacity and n, without keeping the old contents.

#include <cstdint>

class SampleBuffer {
public:
    SampleBuffer();
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Throws std::bad_alloc and leaves the buffer as it was when new storage cannot be had.
    void resize(std::uint32_t n);

    std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t capacity;
};
