#pragma once
// What the kernel tells of a thread that a test keeps waiting (support/open_hold.h) and of the
// threads around it, in this process or in another of the same user.

#include <sys/types.h>

// Whether the thread sleeps in a futex wait for a mutex (a glibc pthread mutex, such as a
// std::mutex) that the owner thread holds: the address the thread waits on, as the kernel
// tells, and the owner that the mutex there records, read from the process's memory.
bool waits_for_mutex_held_by(pid_t process, pid_t thread, pid_t owner);

// Whether a signal sent to the thread waits to be delivered to it (it sleeps where no signal
// wakes it).
bool has_signal_pending(pid_t process, pid_t thread);
