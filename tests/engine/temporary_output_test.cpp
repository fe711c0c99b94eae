#include "engine/io/temporary_output.h"

#include "base/vl_error.h"
#include "engine/command/options.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t mode_of(const std::filesystem::path& path)
{
    struct stat info{};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(TemporaryOutputTest, CreatesAPrivateUniqueFileBesideTheOutput)
{
    TempFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        {"song.mp3", ".mp3"}, {"ring.m4r", ".m4a"}, {"RING.M4R", ".m4a"}, {"noext", ""}, {"a.b/c", ""},
    };
    std::filesystem::create_directory(folder / "a.b");
    for (const auto& [name, extension] : cases) {
        const std::string output = (folder / name).string();
        const TemporaryOutput first(output), second(output);
        EXPECT_NE(first.path(), second.path());
        const std::filesystem::path path = first.path();
        EXPECT_EQ(path.parent_path(), std::filesystem::path(output).parent_path());
        EXPECT_TRUE(path.filename().string().starts_with("vlcuttemp")) << path;
        EXPECT_EQ(path.extension().string(), extension) << path;
        EXPECT_EQ(mode_of(path), 0600u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "only a.b is left";
}

TEST(TemporaryOutputTest, CommitReplacesTheOutputKeepingItsPermissions)
{
    TempFolder folder;
    const auto output = folder / "out.wav";
    write_file(output, "old");
    chmod(output.c_str(), 0640);
    {
        TemporaryOutput temporary(output.string());
        write_file(temporary.path(), "new");
        temporary.commit();
        EXPECT_FALSE(std::filesystem::exists(temporary.path()));
    }
    EXPECT_EQ(read_file(output), "new");
    EXPECT_EQ(mode_of(output), 0640u);

    const auto fresh = folder / "fresh.wav";
    {
        TemporaryOutput temporary(fresh.string());
        temporary.commit();
    }
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode_of(fresh), 0666u & ~mask);
}

TEST(TemporaryOutputTest, FailuresThrowAndLeaveNothingBehind)
{
    EXPECT_THROW(TemporaryOutput("/no/such/folder/out.wav"), vl_error);
    TempFolder folder;
    const auto output = folder / "blocked";
    std::filesystem::create_directories(output / "inside");
    {
        TemporaryOutput temporary(output.string());
        EXPECT_THROW(temporary.commit(), vl_error);  // a folder with content cannot be replaced
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(TemporaryOutputTest, OnlyRegularFilesGoThroughATemporaryFile)
{
    TempFolder folder;
    write_file(folder / "existing.wav", "x");
    mkfifo((folder / "fifo.wav").c_str(), 0600);
    struct Case {
        std::string name, type;
        bool suits;
    };
    const Case cases[] = {
        {(folder / "existing.wav").string(), "", true},
        {(folder / "new.ogg").string(), "", true},
        {(folder / "new.raw").string(), "s16", true},
        {"-", "", false},
        {"", "", false},
        {"-n", "null", false},
        {"default", "alsa", false},
        {"/dev/null", "", false},
        {(folder / "fifo.wav").string(), "", false},
        {folder.path().string(), "", false},
        {(folder / "missing" / "x.wav").string(), "", true},  // creating the temporary file reports it
    };
    for (const Case& c : cases) {
        FileParameter output(false);
        output.name = c.name;
        output.type = c.type;
        EXPECT_EQ(TemporaryOutput::suits(output), c.suits) << c.name << " " << c.type;
    }
}

}  // namespace
