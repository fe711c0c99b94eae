/*
 * create_dump_file overwrites the UUID slot of a prepared path in place with a fresh random
 * version-4 UUID and creates that file exclusively, retrying on a name clash. It uses only open,
 * read, write and close, with no allocation.
 */
#include "platform/crash/dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace crash {

namespace {

bool read_random(unsigned char* out, std::size_t count)
{
    const int source = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    std::size_t done = 0;
    while (done < count) {
        // Interrupted reads are retried. End of file or any other error stops the loop short, and
        // the result is false.
        const ssize_t got = read(source, out + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    close(source);
    return done == count;
}

}  // namespace

bool fill_random_uuid(char* out)
{
    unsigned char bytes[16];
    if (!read_random(bytes, sizeof bytes))
        return false;
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::size_t at = 0;
    // Writes 36 characters and no terminator; dashes before bytes 4, 6, 8 and 10 give the
    // 8-4-4-4-12 groups.
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        out[at++] = "0123456789abcdef"[bytes[i] >> 4];
        out[at++] = "0123456789abcdef"[bytes[i] & 0xF];
    }
    return true;
}

int create_dump_file(char* path, char* uuid)
{
    // A clash of two random UUIDs is next to impossible; a few tries cover it anyway.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!fill_random_uuid(uuid))
            return -1;
        // With O_EXCL an existing name fails with EEXIST and a new UUID is tried; any other error
        // gives -1.
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600);  // exactly 0600, whatever the umask
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

}  // namespace crash
