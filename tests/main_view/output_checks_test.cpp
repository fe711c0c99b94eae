// The export's checks on its output: the same file by any spelling, and writing that never
// blocks, never truncates and leaves no new file behind.
#include "app/views/output_checks.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(OutputChecksTest, SameFileBySpellingOrByTheFileSystem)
{
    TempFolder folder;
    fs::create_directory(folder / "a");
    write_file(folder / "song.mp3", "x");
    write_file(folder / "Song2.mp3", "y");
    fs::create_symlink(folder / "song.mp3", folder / "link.mp3");
    const std::wstring song = (folder / "song.mp3").wstring();
    const std::wstring dir = folder.path().wstring();

    struct same_case {
        std::wstring output;
        bool same;
    };
    const same_case cases[] = {
        {song, true},
        {L"  " + song + L"\t", true},                  // blanks around, even where no file has them
        {dir + L"/a/../song.mp3", true},
        {dir + L"/./song.mp3", true},
        {dir + L"/link.mp3", true},
        {dir + L"/Song.mp3", false},                   // another file on a case-sensitive system
        {dir + L"/Song2.mp3", false},
        {dir + L"/missing.mp3", false},
    };
    for (const same_case& c : cases)
        EXPECT_EQ(same_file(song, c.output), c.same) << fs::path(c.output);
}

TEST(OutputChecksTest, KindOfTheOutput)
{
    TempFolder folder;
    write_file(folder / "old.wav", "old");
    fs::create_symlink(folder / "old.wav", folder / "link.wav");
    ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0600), 0);

    EXPECT_EQ(inspect_output((folder / "new.wav").wstring()).kind, output_kind::missing);
    EXPECT_EQ(inspect_output((folder / "old.wav").wstring()).kind, output_kind::regular);
    EXPECT_EQ(inspect_output((folder / "link.wav").wstring()).kind, output_kind::regular);
    const output_state fifo = inspect_output((folder / "fifo.wav").wstring());
    EXPECT_EQ(fifo.kind, output_kind::other);
    EXPECT_EQ(fifo.reason, L"Not a regular file");
    const output_state device = inspect_output(L"/dev/null");
    EXPECT_EQ(device.kind, output_kind::other);
    const output_state dir = inspect_output(folder.path().wstring());
    EXPECT_EQ(dir.kind, output_kind::other);
    EXPECT_EQ(dir.reason, L"Is a directory");
}

TEST(OutputChecksTest, WriteAccessKeepsTheContentsAndNeverBlocks)
{
    TempFolder folder;
    write_file(folder / "old.wav", "old contents");
    ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0600), 0);

    EXPECT_EQ(try_write_access((folder / "old.wav").wstring()), std::nullopt);
    EXPECT_EQ(read_file(folder / "old.wav"), "old contents");

    // A new file is made to try the folder and removed again: a refused export leaves nothing.
    EXPECT_EQ(try_write_access((folder / "new.wav").wstring()), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "new.wav"));

    // A FIFO without a reader answers at once instead of waiting for one.
    EXPECT_NE(try_write_access((folder / "fifo.wav").wstring()), std::nullopt);
    EXPECT_EQ(try_write_access(L"/dev/null"), std::wstring(L"Not a regular file"));
    EXPECT_EQ(try_write_access((folder / "no folder" / "x.wav").wstring()), std::wstring(L"No such file or directory"));

    write_file(folder / "locked.wav", "kept");
    fs::permissions(folder / "locked.wav", fs::perms::owner_read);
    if (geteuid() != 0) {
        EXPECT_EQ(try_write_access((folder / "locked.wav").wstring()), std::wstring(L"Permission denied"));
    }
    EXPECT_EQ(read_file(folder / "locked.wav"), "kept");

    EXPECT_EQ(output_refused_message(L"/o/x.wav", L"Is a directory"), L"File: /o/x.wav can not be written.\n\nIs a directory");
}

}  // namespace
