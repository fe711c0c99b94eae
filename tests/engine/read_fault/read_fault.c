/* Preloaded into engine_cli by the engine tests: the file named by CUT_READ_FAULT_FILE goes away
   as a pulled USB stick or a lost network share does. Once CUT_READ_FAULT_AFTER bytes of it have
   been read (through any descriptor on it), every later read of it fails with EIO; the read that
   reaches that count gives the bytes before it. Other files read as they are. Only reads through
   read() are seen (FFmpeg's file protocol uses it; the C library's streams do not). */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef ssize_t (*read_function)(int, void*, size_t);

static int watching;
static dev_t watched_device;
static ino_t watched_inode;
static long long readable;
static atomic_llong delivered;

__attribute__((constructor)) static void watch_file(void)
{
    const char* file = getenv("CUT_READ_FAULT_FILE");
    const char* after = getenv("CUT_READ_FAULT_AFTER");
    struct stat info;
    if (!file || !after || stat(file, &info) != 0)
        return;
    watched_device = info.st_dev;
    watched_inode = info.st_ino;
    readable = strtoll(after, NULL, 10);
    watching = 1;
}

static int watched(int fd)
{
    struct stat info;
    return watching && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == watched_device &&
           info.st_ino == watched_inode;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    /* dlsym answers an object pointer; POSIX lets it hold a function's address. */
    read_function real = NULL;
    void* found = dlsym(RTLD_NEXT, "read");
    memcpy(&real, &found, sizeof real);
    if (!watched(fd))
        return real(fd, buffer, count);
    const long long left = readable - atomic_load(&delivered);
    if (left <= 0) {
        errno = EIO;
        return -1;
    }
    if ((long long)count > left)
        count = (size_t)left;
    const ssize_t got = real(fd, buffer, count);
    if (got > 0)
        atomic_fetch_add(&delivered, got);
    return got;
}
