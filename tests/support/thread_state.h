#pragma once
// What the kernel tells of a thread that a test keeps waiting (support/open_hold.h) and of the
// threads around it, in this process or in another of the same user.

#include <sys/types.h>

#include <cstdint>
#include <optional>

// The system call that the thread sleeps in (its number, as <sys/syscall.h> names it), as the
// kernel tells; none while it runs or sleeps outside a system call.
std::optional<long> system_call_of(pid_t process, pid_t thread);

// A futex wait that a thread sleeps in: the address it waits on and the futex command
// (FUTEX_WAIT, FUTEX_WAIT_BITSET…).
struct FutexWait {
    std::uintptr_t address;
    int command;
};

// The futex wait the thread sleeps in, as the kernel tells (the system call it is blocked in);
// none when it sleeps in no futex wait.
std::optional<FutexWait> futex_wait_of(pid_t process, pid_t thread);

// Whether the thread sleeps in a futex wait for a mutex (a glibc pthread mutex, such as a
// std::mutex) that the owner thread holds: the address the thread waits on, as the kernel
// tells, and the owner that the mutex there records, read from the process's memory.
bool waits_for_mutex_held_by(pid_t process, pid_t thread, pid_t owner);

// Whether a signal sent to the thread waits to be delivered to it (it sleeps where no signal
// wakes it).
bool has_signal_pending(pid_t process, pid_t thread);
