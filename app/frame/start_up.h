#pragma once
// Pieces of the program's start-up that need no window: the version lines of the log, the
// process-wide locale, and the icon of message boxes that name none.

#include <string>

struct utsname;

// The program's version, logged at start-up.
inline constexpr wchar_t program_version[] = L"1.1.11224";

// "<system> Version: <major>.<minor>.<patch> <kernel build> " from the kernel's uname record,
// for example "Linux Version: 6.1.0 #1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29) ".
// Numbers the release does not hold are 0.
std::wstring kernel_version_line(const utsname& kernel);

// Makes the program's locale the process-wide C++ locale: "zh_CN.UTF-8" from the system's
// locale back end, its message catalogs (domain "messages") looked up under the folder. A
// locale the system lacks gives one with the C conventions, and texts then pass unchanged;
// this never throws. The C locale of the process (and with it LC_NUMERIC) stays as it is.
void install_program_locale(const std::wstring& catalog_folder);

// The message-box type with the icon that a box of its buttons shows when it names none: a
// warning for OK and OK/Cancel, a question for Yes/No/Cancel and Yes/No.
unsigned with_default_icon(unsigned type);
