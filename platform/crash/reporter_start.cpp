#include "platform/crash/reporter_start.h"

#include "platform/crash/crash_report.h"

#include <signal.h>
#include <unistd.h>

namespace crash {

namespace {

// fork() runs the atfork handlers, which may take locks the crashed thread holds; _Fork()
// does not.
pid_t fork_without_handlers()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return _Fork();
#else
    return fork();
#endif
}

}  // namespace

void start_reporter(char* const argv[])
{
    if (fork_without_handlers() != 0)
        return;
    // The child still carries the crashed process's handlers and signal mask.
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int signal : crash_signals)
        sigaction(signal, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();
    close_range(3, ~0U, 0);
    execv(argv[0], argv);
    _exit(127);
}

}  // namespace crash
