#include "wreckling/report_files.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(ReportFilesTest, AcceptsOnlyOneRegularDumpFileDirectlyInTheDataFolder)
{
    TempFolder temp;
    const fs::path data = temp / "data home #1" / "Rud";
    fs::create_directories(data / "nested");
    fs::create_directories(data / "folder.dmp");
    const fs::path dump = data / "crash 1#.dmp";
    for (const fs::path& file : {dump, temp / "elsewhere.dmp", data / "report.txt", data / "nested" / "deeper.dmp"})
        write_file(file, "dump");
    fs::create_symlink(dump, data / "link.dmp");
    fs::create_directory_symlink(data, temp / "data link");

    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        bool accepted;
    } cases[] = {
        {"no argument", {}, false},
        {"the dump", {dump.wstring()}, true},
        {"the dump through a detour", {(data / ".." / "Rud" / "crash 1#.dmp").wstring()}, true},
        {"the dump through a linked folder", {(temp / "data link" / "crash 1#.dmp").wstring()}, true},
        {"two arguments", {dump.wstring(), dump.wstring()}, false},
        {"outside the data folder", {(temp / "elsewhere.dmp").wstring()}, false},
        {"below the data folder", {(data / "nested" / "deeper.dmp").wstring()}, false},
        {"a link", {(data / "link.dmp").wstring()}, false},
        {"not a dump", {(data / "report.txt").wstring()}, false},
        {"a folder", {(data / "folder.dmp").wstring()}, false},
        {"missing", {(data / "missing.dmp").wstring()}, false},
        {"empty", {L""}, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<std::wstring> accepted = accepted_dump_path(item.arguments, data.wstring());
        ASSERT_EQ(accepted.has_value(), item.accepted);
        if (accepted) {
            EXPECT_EQ(*accepted, dump.wstring());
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
    for (const auto& item : cases)
        EXPECT_EQ(log_path_for(item.dump), item.log) << item.dump;
}

}  // namespace
