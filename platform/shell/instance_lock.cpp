#include "platform/shell/instance_lock.h"

#include "platform/shell/folders.h"

#include "base/stop_signals.h"
#include "base/text_convert.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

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

// Takes the lock, trying again after growing pauses; false when it is still taken at the
// deadline or a stop was asked for, which ends the pause at once. A blocking flock would wait
// without end and through the stop signals, whose handlers restart it.
bool lock_until(int fd, int operation, steady_clock::time_point deadline)
{
    for (milliseconds pause{1};; pause = std::min(pause * 2, milliseconds(50))) {
        if (flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
        if (left <= milliseconds(0) || stop_signals::wait_for(std::min(pause, left)) != 0)
            return false;
    }
}

}  // namespace

namespace shell {

InstanceLock::Descriptor::~Descriptor()
{
    if (fd >= 0)
        close(fd);
}

InstanceLock::InstanceLock(const std::wstring& name, const std::function<void(bool first)>& begin)
{
    const std::string file = wide_to_narrow(name);
    const bool valid = !file.empty() && file != "." && file != ".." && file.find('/') == std::string::npos;
    const std::string folder = valid ? lock_folder() : std::string();
    if (!folder.empty()) {
        m_path = folder + "/" + file + ".lock";
        m_lock.fd = open_lock_file(m_path);
    }
    // Alone when no other instance holds the lock in any way; every instance then holds it
    // shared while it runs, so that one started later is never alone while an earlier one
    // still runs, also after the very first has ended. The test holds the lock exclusively
    // for a moment and then turns it into a shared one, which flock does not do atomically:
    // the lock is briefly free, and a start testing then would count itself alone. So starts
    // take turns on a second lock file and test and take the lock only in their turn, while
    // running instances keep their shared locks throughout. A start whose turn does not come
    // within turn_wait runs beside the others without testing; one that cannot open the turn
    // file tests without a turn. The shared lock is waited for within the same time, as an
    // exclusive one is only ever held for a moment. Closing the turn's descriptor ends the
    // turn, also when begin throws.
    const Descriptor turn{m_lock.fd >= 0 ? open_lock_file(folder + "/" + file + ".start.lock") : -1};
    if (m_lock.fd >= 0) {
        const auto deadline = steady_clock::now() + turn_wait;
        if (turn.fd < 0 || lock_until(turn.fd, LOCK_EX, deadline))
            m_first = flock(m_lock.fd, LOCK_EX | LOCK_NB) == 0;
        lock_until(m_lock.fd, LOCK_SH, deadline);
    }
    // A start asked to stop begins nothing: its caller ends it.
    if (begin && stop_signals::requested() == 0)
        begin(m_first);
}

}  // namespace shell
