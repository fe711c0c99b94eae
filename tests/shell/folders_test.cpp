/*
 * Checks where the program and data folders resolve and how private folders are created: the
 * program folder comes from the running executable, the data folder from XDG_DATA_HOME, HOME and
 * the password entry, and created folders get owner-only modes.
 */
#include "platform/shell/folders.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include "base/text_convert.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

TEST(FoldersTest, ProgramFolderIsTheFolderOfTheRunningExecutable)
{
    char self[4096] = {};
    // readlink adds no terminating NUL; the zeroed buffer and the size minus one leave one in
    // place.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string expected(self);
    // Cuts the path at the last slash, leaving the executable's folder.
    expected.erase(expected.rfind('/'));
    EXPECT_EQ(wide_to_narrow(program_folder()), expected);
}

TEST(FoldersTest, DataFolderFollowsTheEnvironment)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string passwd_home = entry->pw_dir;
    struct Case {
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/u", "/xdg/data/Rud"},
        {"relative/data", "/home/u", "/home/u/.local/share/Rud"},
        {"", "/home/u", "/home/u/.local/share/Rud"},
        {std::nullopt, "/home/with blank", "/home/with blank/.local/share/Rud"},
        {std::nullopt, "relative", passwd_home + "/.local/share/Rud"},
        {std::nullopt, std::nullopt, passwd_home + "/.local/share/Rud"},
        {"/x\xE9y", std::nullopt, "/x\xE9y/Rud"},
    };
    for (const Case& c : cases) {
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(wide_to_narrow(data_folder()), c.expected)
            << c.xdg_data_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(FoldersTest, CreatesPrivateFolderWithItsParents)
{
    TempFolder temp;
    const auto folder = temp / "a b" / "c" / "Rud";
    ASSERT_TRUE(create_private_folder(narrow_to_wide(folder.string())));
    // Both the created parent and the final folder must have mode 0700.
    for (const auto& created : {temp / "a b", folder}) {
        struct stat info{};
        ASSERT_EQ(stat(created.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }
    // A folder that already exists counts as success.
    EXPECT_TRUE(create_private_folder(narrow_to_wide(folder.string())));

    const auto file = temp / "plain";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    // An existing regular file at the path makes creation fail.
    EXPECT_FALSE(create_private_folder(narrow_to_wide(file.string())));
}

}  // namespace
