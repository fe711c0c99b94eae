#include "base/durable_rename.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(DurableRenameTest, ReplacesTheTargetOrLeavesBothFilesAsTheyWere)
{
    TempFolder folder;
    const auto from = folder / "new.txt";
    const auto to = folder / "saved.txt";
    write_file(from, "new");
    write_file(to, "old");
    ASSERT_TRUE(rename_durably(from, to));
    EXPECT_EQ(read_file(to), "new");
    EXPECT_FALSE(std::filesystem::exists(from));

    // A missing source renames nothing.
    errno = 0;
    EXPECT_FALSE(rename_durably(from, to));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read_file(to), "new");

    // A target whose folder is missing keeps the source.
    write_file(from, "newer");
    EXPECT_FALSE(rename_durably(from, folder / "missing" / "saved.txt"));
    EXPECT_EQ(read_file(from), "newer");

    // A bare name is replaced in the working folder.
    const auto old_folder = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const bool renamed = rename_durably("new.txt", "bare.txt");
    std::filesystem::current_path(old_folder);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(read_file(folder / "bare.txt"), "newer");
}

}  // namespace
