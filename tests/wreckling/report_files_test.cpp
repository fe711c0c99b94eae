/*
 * Checks which command line accepted_dump_path takes as the crash dump to report, and where
 * log_path_for puts the log. The first test builds a data folder holding a dump, a nested dump, a
 * folder named like a dump, links to the dump and to nothing, and a link to the whole data folder,
 * then passes one path of each kind. A case expects a path only when exactly one argument names a
 * .dmp that is a regular or missing file directly in the data folder, reached directly, through ..
 * or through the linked folder.
 */
#include "wreckling/report_files.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

TEST(ReportFilesTest, AcceptsOneRegularOrMissingDumpDirectlyInTheDataFolder)
{
    TempFolder temp;
    const fs::path data = temp / "data home #1" / "Rud";
    fs::create_directories(data / "nested");
    fs::create_directories(data / "folder.dmp");
    const fs::path dump = data / "crash 1#.dmp";
    for (const fs::path& file : {dump, temp / "elsewhere.dmp", data / "report.txt", data / "nested" / "deeper.dmp"})
        write_file(file, "dump");
    fs::create_symlink(dump, data / "link.dmp");
    fs::create_symlink(data / "nothing", data / "dangling.dmp");
    fs::create_directory_symlink(data, temp / "data link");

    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        std::optional<fs::path> accepted;
    } cases[] = {
        {"no argument", {}, std::nullopt},
        {"the dump", {dump.wstring()}, dump},
        {"the dump through a detour", {(data / ".." / "Rud" / "crash 1#.dmp").wstring()}, dump},
        {"the dump through a linked folder", {(temp / "data link" / "crash 1#.dmp").wstring()}, dump},
        // The crash handler could not write the dump: the reporter offers the log alone.
        {"a dump never written", {(data / "missing.dmp").wstring()}, data / "missing.dmp"},
        {"two arguments", {dump.wstring(), dump.wstring()}, std::nullopt},
        {"outside the data folder", {(temp / "elsewhere.dmp").wstring()}, std::nullopt},
        {"missing outside the data folder", {(temp / "missing.dmp").wstring()}, std::nullopt},
        {"below the data folder", {(data / "nested" / "deeper.dmp").wstring()}, std::nullopt},
        {"a link", {(data / "link.dmp").wstring()}, std::nullopt},
        {"a link to nothing", {(data / "dangling.dmp").wstring()}, std::nullopt},
        {"not a dump", {(data / "report.txt").wstring()}, std::nullopt},
        {"a folder", {(data / "folder.dmp").wstring()}, std::nullopt},
        {"empty", {L""}, std::nullopt},
    };
    // SCOPED_TRACE names the case in any failure; an ASSERT failure below ends the whole test
    // before the path is compared.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<std::wstring> accepted = accepted_dump_path(item.arguments, data.wstring());
        ASSERT_EQ(accepted.has_value(), item.accepted.has_value());
        if (accepted) {
            // Paths reached through .. or the linked folder come back as the plain dump path.
            EXPECT_EQ(*accepted, item.accepted->wstring());
        }
    }
}

TEST(ReportFilesTest, TheLogLiesBesideTheDumpWhateverItsName)
{
    const struct {
        const wchar_t* dump;
        const wchar_t* log;
    } cases[] = {
        {L"/home/u/.local/share/Rud/0b1e.dmp", L"/home/u/.local/share/Rud/log.txt"},
        {L"/data folder #2/crash with blanks.dmp", L"/data folder #2/log.txt"},
        {L"/log.txt.dmp", L"/log.txt"},
    };
    // The log is log.txt in the dump's folder, even when the dump's own name starts with log.txt.
    for (const auto& item : cases)
        EXPECT_EQ(log_path_for(item.dump), item.log) << item.dump;
}

}  // namespace
