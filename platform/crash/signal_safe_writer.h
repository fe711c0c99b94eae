#pragma once
// Text output to a file descriptor for use inside a signal handler: no allocation, no locks,
// only write(2) and read(2). The first failed write makes ok() false for good.

#include <cstddef>
#include <cstdint>

namespace crash {

class SignalSafeWriter {
public:
    explicit SignalSafeWriter(int fd) : m_fd(fd) {}

    void text(const char* text);
    // "0x" and the value in lowercase hexadecimal, padded with zeros to the pointer width.
    void address(std::uintptr_t value);
    void decimal(long value);
    // Appends the whole contents of the file at path; false when it cannot be read.
    bool file_contents(const char* path);

    // Writes out what is buffered; false when any write so far failed.
    bool flush();
    bool ok() const { return m_ok; }

private:
    void bytes(const char* data, std::size_t count);

    int m_fd;
    bool m_ok = true;
    std::size_t m_used = 0;
    char m_buffer[4096];
};

}  // namespace crash
