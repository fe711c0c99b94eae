/*
 * Tests three start-up helpers on fixed inputs: the kernel version line built from a utsname
 * record, the icon added to message box types that lack one, and the program locale installed from
 * a catalog folder. The locale test puts back the global locale it found, so later tests are not
 * affected.
 */
#include "app/frame/start_up.h"

#include "base/messages.h"
#include "platform/ui/window_messages.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <clocale>
#include <cstring>
#include <locale>

namespace {

// Starts from a zeroed record so each case sets the release and version exactly; strcpy needs each
// literal to fit its fixed-size field.
utsname kernel(const char* release, const char* version)
{
    utsname record{};
    std::strcpy(record.sysname, "Linux");
    std::strcpy(record.release, release);
    std::strcpy(record.version, version);
    return record;
}

TEST(StartUpTest, TheKernelVersionLineNamesTheReleaseNumbersAndTheBuild)
{
    // Only the first three dot-separated numbers of the release are kept and a missing one reads
    // as 0, so "6.8" gives 6.8.0 and "unknown" gives 0.0.0. The version follows after one blank,
    // and one more blank ends the line.
    EXPECT_EQ(kernel_version_line(kernel("6.1.0-13-amd64", "#1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29)")),
              L"Linux Version: 6.1.0 #1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29) ");
    EXPECT_EQ(kernel_version_line(kernel("5.15.133.1-microsoft-standard-WSL2", "#1 SMP")), L"Linux Version: 5.15.133 #1 SMP ");
    EXPECT_EQ(kernel_version_line(kernel("6.8", "#2")), L"Linux Version: 6.8.0 #2 ");
    EXPECT_EQ(kernel_version_line(kernel("unknown", "")), L"Linux Version: 0.0.0  ");
}

TEST(StartUpTest, BoxesWithoutAnIconGetTheOneTheirButtonsAskFor)
{
    // Types 2 and 5 stay unchanged, as do types that already carry an icon bit.
    const struct {
        unsigned type;
        unsigned expected;
    } cases[] = {
        {ui::MB_OK, ui::MB_OK | ui::MB_ICONEXCLAMATION},
        {ui::MB_OKCANCEL, ui::MB_OKCANCEL | ui::MB_ICONEXCLAMATION},
        {3, 3 | ui::MB_ICONQUESTION},
        {4, 4 | ui::MB_ICONQUESTION},
        {2, 2},
        {5, 5},
        {ui::MB_OK | ui::MB_ICONINFORMATION, ui::MB_OK | ui::MB_ICONINFORMATION},
        {ui::MB_OKCANCEL | ui::MB_ICONQUESTION, ui::MB_OKCANCEL | ui::MB_ICONQUESTION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_default_icon(c.type), c.expected) << c.type;
}

TEST(StartUpTest, TheProgramLocaleNeverThrowsAndLeavesNumbersAndTextsAlone)
{
    // Saved before install_program_locale replaces the global locale, and restored at the end.
    const std::locale previous;
    const TempFolder catalogs;
    install_program_locale(catalogs.path().wstring());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // No catalog: texts pass unchanged, numbers have no grouping.
    EXPECT_EQ(catalog_message(L"{1} does not exist.", 1234567), L"1234567 does not exist.");
    install_program_locale(L"/nonexistent folder");
    EXPECT_EQ(catalog_text(L"can not open {1}."), L"can not open {1}.");
    std::locale::global(previous);
}

}  // namespace
