#include "support/thread_state.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string task_file(pid_t process, pid_t thread, const char* name)
{
    return "/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/" + name;
}

// glibc's pthread mutex begins with its lock word, a count and the owner's thread id.
struct mutex_head {
    int lock;
    unsigned count;
    int owner;
};

}  // namespace

std::optional<long> system_call_of(pid_t process, pid_t thread)
{
    // "<number> <arguments>…" while the thread sleeps in a system call, "-1 …" outside one,
    // "running" while it runs.
    std::ifstream blocked_in(task_file(process, thread, "syscall"));
    long number = -1;
    if (!(blocked_in >> number) || number < 0)
        return std::nullopt;
    return number;
}

std::optional<FutexWait> futex_wait_of(pid_t process, pid_t thread)
{
    // "202 0x<address> 0x<operation> 0x<value> …" while the thread sleeps in a futex wait.
    std::ifstream blocked_in(task_file(process, thread, "syscall"));
    long number = -1;
    std::string address, operation;
    if (!(blocked_in >> number >> address >> operation) || number != SYS_futex)
        return std::nullopt;
    return FutexWait{std::stoul(address, nullptr, 16),
                     static_cast<int>(std::stoul(operation, nullptr, 16)) & FUTEX_CMD_MASK};
}

bool waits_for_mutex_held_by(pid_t process, pid_t thread, pid_t owner)
{
    const std::optional<FutexWait> wait = futex_wait_of(process, thread);
    if (!wait || (wait->command != FUTEX_WAIT && wait->command != FUTEX_WAIT_BITSET))
        return false;
    const int memory = open(("/proc/" + std::to_string(process) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return false;
    mutex_head mutex{};
    const bool read =
        pread(memory, &mutex, sizeof mutex, static_cast<off_t>(wait->address)) == static_cast<ssize_t>(sizeof mutex);
    close(memory);
    return read && mutex.lock != 0 && mutex.owner == owner;
}

bool has_signal_pending(pid_t process, pid_t thread)
{
    // "SigPnd:\t<mask in hex>": the signals sent to this thread that wait for it.
    std::ifstream status(task_file(process, thread, "status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigPnd:"))
            return std::stoull(line.substr(7), nullptr, 16) != 0;
    }
    return false;
}
