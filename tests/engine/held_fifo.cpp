#include "held_fifo.h"

#include "support/eventually.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

HeldFifo::HeldFifo(std::filesystem::path path, End end, const std::string& bytes) : m_path(std::move(path))
{
    if (mkfifo(m_path.c_str(), 0600) != 0)
        return;
    // Neither open waits for the other end: the reader's does not, and reading and writing,
    // the test is both ends. A reader also gets a writing end to top the pipe up with.
    m_fd = open(m_path.c_str(), end == reader ? O_RDONLY | O_NONBLOCK | O_CLOEXEC : O_RDWR | O_CLOEXEC);
    m_probe = end == reader ? open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    m_ready = m_fd >= 0 && (end == writer || m_probe >= 0) &&
              (bytes.empty() || write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
}

HeldFifo::~HeldFifo()
{
    for (const int fd : {m_fd, m_probe})
        if (fd >= 0)
            close(fd);
    std::filesystem::remove(m_path);
}

bool HeldFifo::filled()
{
    if (queued() <= 0)
        return false;
    const std::string page(PIPE_BUF, 'x');
    return write(m_probe, page.data(), page.size()) < 0 && errno == EAGAIN;
}

void HeldFifo::read_to_end()
{
    if (m_probe >= 0)
        close(m_probe);
    m_probe = -1;
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (ssize_t n = 1; n > 0 || (n < 0 && errno == EINTR);)
        n = read(m_fd, buffer, sizeof buffer);
}

std::size_t HeldFifo::give(std::string_view bytes, const std::function<bool()>& enough, std::chrono::milliseconds bound)
{
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    std::size_t given = 0;
    // Fills the pipe, then looks again a little later, when the tool has read some of it.
    eventually(
        [&] {
            for (;;) {
                if (given == bytes.size() || (enough && enough()))
                    return true;
                const ssize_t n = write(m_fd, bytes.data() + given, bytes.size() - given);
                if (n <= 0)
                    return false;
                given += static_cast<std::size_t>(n);
            }
        },
        bound);
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return given;
}

void HeldFifo::end()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

int HeldFifo::queued() const
{
    int bytes = -1;
    return ioctl(m_fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}
