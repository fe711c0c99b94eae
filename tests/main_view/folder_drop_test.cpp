// Which dropped files and folders the main view takes, and in which order.
#include "app/views/folder_drop.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(FolderDropTest, DroppedFilesByExtensionInAnyCase)
{
    TempFolder folder;
    std::vector<std::wstring> dropped;
    for (const char* name : {"a.mp3", "b.ogg", "c.wav", "d.m4a", "e.avi", "f.wmv", "g.mkv", "h.mp4", "i.rm",
                             "j.RMVB", "notes.txt", "mp3", "k.mp3.txt"}) {
        write_file(folder / name, "x");
        dropped.push_back((folder / name).wstring());
    }
    ASSERT_EQ(mkfifo((folder / "pipe.mp3").c_str(), 0600), 0);
    dropped.push_back((folder / "pipe.mp3").wstring());
    dropped.push_back((folder / "missing.mp3").wstring());

    const std::vector<std::wstring> expected(dropped.begin(), dropped.begin() + 10);
    EXPECT_EQ(dropped_media_files(dropped), expected);
    EXPECT_EQ(dropped_media_files(dropped, 1), std::vector<std::wstring>{expected.front()});
    EXPECT_TRUE(dropped_media_files({(folder / "notes.txt").wstring()}).empty());
}

TEST(FolderDropTest, FolderWalkInNameOrderWithoutFollowingLinkedFolders)
{
    TempFolder folder;
    const fs::path top = folder / "drop";
    fs::create_directories(top / "c" / "deeper");
    for (const char* name : {"b.MP4", "a.mp3", "c/d.mp3", "c/deeper/e.mp4", "f.ogg", "notes.txt", "g.mp3"})
        write_file(top / name, "x");
    write_file(folder / "outside.mp3", "x");
    fs::create_directory_symlink(top, top / "loop");                 // a link loop
    fs::create_directory_symlink(folder.path(), top / "b-outside");  // a link to a folder with media
    fs::create_symlink(folder / "outside.mp3", top / "linked.mp3");  // a link to a file counts
    fs::create_symlink(folder / "gone.mp3", top / "dangling.mp3");
    ASSERT_EQ(mkfifo((top / "h.mp3").c_str(), 0600), 0);

    const std::vector<std::wstring> expected = {
        (top / "a.mp3").wstring(),        (top / "b.MP4").wstring(), (top / "c" / "d.mp3").wstring(),
        (top / "c" / "deeper" / "e.mp4").wstring(), (top / "g.mp3").wstring(), (top / "linked.mp3").wstring(),
    };
    std::vector<std::wstring> list;
    collect_folder_files(top.wstring(), list);
    EXPECT_EQ(list, expected);

    // A drop of a text file, the folder and a file: the folder's files in place of the folder.
    const std::vector<std::wstring> dropped = {(top / "notes.txt").wstring(), top.wstring(), (top / "f.ogg").wstring()};
    std::vector<std::wstring> all = expected;
    all.push_back((top / "f.ogg").wstring());
    EXPECT_EQ(dropped_media_files(dropped), all);
    EXPECT_EQ(dropped_media_files(dropped, 3), std::vector<std::wstring>(expected.begin(), expected.begin() + 3));

    // A folder that cannot be read adds nothing, and the walk goes on.
    EXPECT_TRUE(dropped_media_files({(folder / "no such folder").wstring()}).empty());
}

}  // namespace
