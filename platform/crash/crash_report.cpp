/*
 * Writes the crash report onto the dump file through a SignalSafeWriter. The report has a header
 * with the signal, code and fault address, then the registers from the signal context, a backtrace
 * written straight to fd by backtrace_symbols_fd, and the memory map. Text is flushed before the
 * backtrace so the two outputs appear in order.
 */
#include "platform/crash/crash_report.h"

#include "platform/crash/signal_safe_writer.h"

#include <execinfo.h>
#include <ucontext.h>

#include <cstdint>

namespace crash {

namespace {

// Bounds the frame array on the stack, so deeper stacks are cut to their innermost 128 frames.
constexpr int max_frames = 128;

void write_registers(SignalSafeWriter& out, const void* context)
{
    if (!context)
        return;
    const mcontext_t& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } registers[] = {
        {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX},
        {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},
        {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},
        {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15},
        {"rip", REG_RIP}, {"eflags", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO},
        {"cr2", REG_CR2},
    };
    for (const auto& reg : registers) {
        out.text(reg.name);
        out.text(" ");
        out.address(static_cast<std::uintptr_t>(machine.gregs[reg.index]));
        out.text("\n");
    }
#elif defined(__aarch64__)
    // Writes x0 to x30, then sp, pc and pstate, each taken from the saved context.
    for (int i = 0; i < 31; ++i) {
        out.text("x");
        out.decimal(i);
        out.text(" ");
        out.address(machine.regs[i]);
        out.text("\n");
    }
    out.text("sp ");
    out.address(machine.sp);
    out.text("\npc ");
    out.address(machine.pc);
    out.text("\npstate ");
    out.address(machine.pstate);
    out.text("\n");
#else
    (void)machine;
    out.text("not recorded on this processor\n");
#endif
}

}  // namespace

const char* signal_name(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

bool write_crash_report(int fd, int signal, const siginfo_t* info, const void* context)
{
    SignalSafeWriter out(fd);
    out.text("Crash report\nsignal: ");
    out.text(signal_name(signal));
    out.text(" (");
    out.decimal(signal);
    out.text(")\ncode: ");
    // Without siginfo, the code is written as 0.
    out.decimal(info ? info->si_code : 0);
    out.text("\nfault address: ");
    // Only a signal from the kernel (code > 0) has one; a sent signal carries the sender.
    if (info && info->si_code > 0)
        out.address(reinterpret_cast<std::uintptr_t>(info->si_addr));
    else
        out.text("none");
    out.text("\n\nregisters:\n");
    write_registers(out, context);

    out.text("\nbacktrace:\n");
    // The backtrace bypasses the writer's buffer, so pending text must go out first; a failed
    // flush ends the report with false.
    if (!out.flush())
        return false;
    void* frames[max_frames];
    backtrace_symbols_fd(frames, backtrace(frames, max_frames), fd);

    out.text("\nmemory map:\n");
    // An unreadable map is noted in the text and does not fail the report; only the final flush
    // decides the result.
    if (!out.file_contents("/proc/self/maps"))
        out.text("not readable\n");
    return out.flush();
}

void prepare_backtrace()
{
    // One frame is enough to make backtrace load what it needs.
    void* frame[1];
    backtrace(frame, 1);
}

}  // namespace crash
