#include "platform/crash/crash_handler.h"

#include "base/text_convert.h"
#include "base/vl_error.h"
#include "platform/crash/crash_report.h"
#include "platform/crash/dump_file.h"
#include "platform/crash/reporter_start.h"
#include "platform/shell/folders.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace crash {

namespace {

constexpr std::size_t signal_count = std::size(crash_signals);

// Everything the signal handler touches, made before the handler is installed.
struct Prepared {
    std::string dump_path;     // "<folder>/<uuid>.dmp", the uuid rewritten for each try
    std::size_t uuid_offset = 0;
    std::string reporter;
    char* reporter_argv[3] = {};
    std::vector<char> signal_stack;
    stack_t previous_stack{};
    struct sigaction previous_actions[signal_count]{};
};

std::atomic<Prepared*> g_prepared{nullptr};
// The thread that handles a crash; a second crashing thread waits for it to end the process.
std::atomic<pid_t> g_handling_thread{0};

[[noreturn]] void die_by(int signal)
{
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    // The signal is blocked inside the handler: it stays pending and, delivered with the
    // default action, ends the process as soon as it is unblocked.
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

void write_dump(Prepared& prepared, int signal, const siginfo_t* info, const void* context)
{
    char* path = prepared.dump_path.data();
    const int fd = create_dump_file(path, path + prepared.uuid_offset);
    if (fd < 0)
        return;
    bool written = write_crash_report(fd, signal, info, context);
    written = close(fd) == 0 && written;
    if (!written)
        unlink(path);  // a cut-off dump is no use to the reporter
}

void on_crash(int signal, siginfo_t* info, void* context)
{
    const pid_t self = gettid();
    pid_t handling = 0;
    if (!g_handling_thread.compare_exchange_strong(handling, self)) {
        if (handling == self)
            die_by(signal);
        for (;;)
            pause();
    }
    Prepared* prepared = g_prepared.load();
    if (prepared) {
        // A dump that could not be written (full disk, folder not writable) leaves its path
        // naming no file; the reporter then offers the log alone and says why.
        write_dump(*prepared, signal, info, context);
        start_reporter(prepared->reporter_argv);
    }
    die_by(signal);
}

}  // namespace

std::wstring reporter_path()
{
    return program_folder() + L"/Wreckling";
}

CrashHandler::CrashHandler(const std::wstring& dump_folder, const std::wstring& reporter)
{
    if (g_prepared.load())
        VL_THROW(L"A crash handler is installed already");
    create_private_folder(dump_folder);

    auto prepared = std::make_unique<Prepared>();
    prepared->dump_path = wide_to_narrow(dump_folder) + "/";
    prepared->uuid_offset = prepared->dump_path.size();
    prepared->dump_path += std::string(uuid_length, '0') + ".dmp";
    prepared->reporter = wide_to_narrow(reporter);
    prepared->reporter_argv[0] = prepared->reporter.data();
    prepared->reporter_argv[1] = prepared->dump_path.data();
    prepare_backtrace();

    prepared->signal_stack.resize(std::max<std::size_t>(SIGSTKSZ, 256 * 1024));
    stack_t stack{};
    stack.ss_sp = prepared->signal_stack.data();
    stack.ss_size = prepared->signal_stack.size();
    sigaltstack(&stack, &prepared->previous_stack);

    struct sigaction action{};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one crash is handled, the others wait; a fault inside the handler then ends the
    // process at once.
    sigemptyset(&action.sa_mask);
    for (int signal : crash_signals)
        sigaddset(&action.sa_mask, signal);
    Prepared* installed = prepared.release();
    g_prepared.store(installed);
    for (std::size_t i = 0; i < signal_count; ++i)
        sigaction(crash_signals[i], &action, &installed->previous_actions[i]);
}

CrashHandler::~CrashHandler()
{
    Prepared* prepared = g_prepared.load();
    for (std::size_t i = 0; i < signal_count; ++i)
        sigaction(crash_signals[i], &prepared->previous_actions[i], nullptr);
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == prepared->signal_stack.data())
        sigaltstack(&prepared->previous_stack, nullptr);
    g_prepared.store(nullptr);
    delete prepared;
}

}  // namespace crash
