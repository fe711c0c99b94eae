#include "platform/shell/instance_lock.h"

#include "platform/shell/folders.h"

#include "base/text_convert.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string lock_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info{};
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        return runtime;
    const std::wstring data = data_folder();
    return create_private_folder(data) ? wide_to_narrow(data) : std::string();
}

int open_lock_file(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Waits for the lock, also through signals caught meanwhile.
bool lock_waiting(int fd, int operation)
{
    int result;
    while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Closing the descriptor ends this start's turn, also when begin throws.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

namespace shell {

InstanceLock::InstanceLock(const std::wstring& name, const std::function<void(bool first)>& begin)
{
    const std::string file = wide_to_narrow(name);
    const bool valid = !file.empty() && file != "." && file != ".." && file.find('/') == std::string::npos;
    const std::string folder = valid ? lock_folder() : std::string();
    if (!folder.empty()) {
        m_path = folder + "/" + file + ".lock";
        m_fd = open_lock_file(m_path);
    }
    // Alone when no other instance holds the lock in any way; every instance then holds it
    // shared while it runs, so that one started later is never alone while an earlier one
    // still runs, also after the very first has ended. The test holds the lock exclusively
    // for a moment and then turns it into a shared one, which flock does not do atomically:
    // the lock is briefly free, and a start testing then would count itself alone. So starts
    // take turns on a second lock file and test and take the lock only in their turn, while
    // running instances keep their shared locks throughout. The shared lock is taken waiting,
    // as an exclusive one is only ever held for a moment.
    const Descriptor turn{m_fd >= 0 ? open_lock_file(folder + "/" + file + ".start.lock") : -1};
    if (turn.fd >= 0 && lock_waiting(turn.fd, LOCK_EX))
        m_first = flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    if (m_fd >= 0)
        lock_waiting(m_fd, LOCK_SH);
    if (begin)
        begin(m_first);
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

}  // namespace shell
