/*
 * Tests TemporaryOutput, a file made next to an output, written in its stead and then committed
 * over it. Every test runs both namings: a named file starting "vlcuttemp" in the output's folder,
 * or an unnamed one where makes_unnamed_files says the folder allows it. The tests check that each
 * temporary is unique and mode 0600, that commit replaces the output, that failures throw vl_error
 * and leave no file behind, and which outputs suits() sends through a temporary at all.
 */
#include "engine/io/temporary_output.h"

#include "base/vl_error.h"
#include "engine/command/options.h"
#include "support/open_files.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <set>

namespace {

using Naming = TemporaryOutput::Naming;
// Each test loops over both, so every behaviour is checked for unnamed and named files alike.
constexpr Naming namings[] = {Naming::unnamed_where_possible, Naming::named};

// Only the permission and special bits are kept, so the result compares directly with modes like
// 0600; a failed stat fails the test and yields 0 from the zeroed struct.
mode_t mode_of(const std::filesystem::path& path)
{
    struct stat info{};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A set makes the comparisons independent of directory order.
std::set<std::string> names_in(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::unique_ptr<FileParameter> output_named(const std::filesystem::path& path)
{
    // Only the name is set; the type keeps whatever the constructor gives it unless a test assigns
    // it.
    auto output = std::make_unique<FileParameter>(false);
    output->name = path.string();
    return output;
}

TEST(TemporaryOutputTest, CreatesAPrivateUniqueFileInTheOutputsFolder)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "a.b");
    // When the folder allows no unnamed files, every case is expected to come out named.
    const bool unnamed_files = makes_unnamed_files(folder.path());
    struct Case {
        std::string name, type, extension;
        bool unnamed;               // where the file system allows it
        std::string writer_type;    // the type its writer is given when it is unnamed
    };
    // The extension follows the output's, with .m4r mapped to .m4a (case ignored, so RING.M4R
    // gives .m4a too); "samples" has no extension, so its writer gets the output's own type, s16.
    const Case cases[] = {
        {"song.mp3", "", ".mp3", true, "mp3"},  {"ring.m4r", "", ".m4a", true, "m4a"},
        {"RING.M4R", "", ".m4a", true, "m4a"},  {"Song.WAV", "", ".WAV", true, "WAV"},
        {"samples", "s16", "", true, ""},       // the output's own type goes to the writer
        {"notes.txt", "", ".txt", false, ""},   // no format: the writer fails on a name, as usual
        {"noext", "", "", false, ""},           {"a.b/c", "", "", false, ""},
    };
    for (const Naming naming : namings) {
        for (const Case& c : cases) {
            const std::string label = c.name + (naming == Naming::named ? ", named" : "");
            const auto output = output_named(folder / c.name);
            output->type = c.type;
            // Two temporaries for the same output must differ; both live until the end of the
            // iteration, so a named pair shows up as two entries.
            const TemporaryOutput first(*output, naming), second(*output, naming);
            EXPECT_NE(first.path(), second.path()) << label;
            EXPECT_EQ(mode_of(first.path()), 0600u) << label;
            // Named unless unnamed was asked for, the case allows it and the file system supports
            // it.
            const bool named = naming == Naming::named || !c.unnamed || !unnamed_files;
            EXPECT_EQ(first.named(), named) << label;
            EXPECT_EQ(first.type(), named ? "" : c.writer_type) << label;
            const std::filesystem::path folder_of_output = std::filesystem::path(output->name).parent_path();
            std::size_t shown = 0;
            for (const std::string& name : names_in(folder_of_output))
                shown += name.starts_with("vlcuttemp");
            // An unnamed file has no entry in the folder, so none may be seen.
            EXPECT_EQ(shown, named ? 2u : 0u) << label;
            if (named) {
                // Reached through the folder's descriptor, under a name in the output's folder.
                const std::filesystem::path path = first.path();
                EXPECT_TRUE(std::filesystem::equivalent(path.parent_path(), folder_of_output)) << label;
                EXPECT_TRUE(path.filename().string().starts_with("vlcuttemp")) << label;
                EXPECT_EQ(path.extension().string(), c.extension) << label;
            }
        }
        // The destructors removed every temporary, so only the subfolder remains.
        EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"a.b"}) << "only a.b is left";
    }
}

TEST(TemporaryOutputTest, CommitReplacesTheOutputKeepingItsPermissions)
{
    for (const Naming naming : namings) {
        TempFolder folder;
        const auto output = folder / "out.wav";
        write_file(output, "old");
        // 0640 is unlikely to be the default, so keeping it shows the commit carried the old mode
        // over.
        chmod(output.c_str(), 0640);
        {
            TemporaryOutput temporary(*output_named(output), naming);
            write_file(temporary.path(), "new");
            // Committed inside the block so the destructor has run before the output is checked.
            temporary.commit();
        }
        EXPECT_EQ(read_file(output), "new");
        EXPECT_EQ(mode_of(output), 0640u);

        const auto fresh = folder / "fresh.wav";
        {
            TemporaryOutput temporary(*output_named(fresh), naming);
            // Nothing is written: the commit must still create the new output, empty, with the
            // default mode.
            temporary.commit();
        }
        // The umask can only be read by setting it, so the old value is put back at once.
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(mode_of(fresh), 0666u & ~mask);
        EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"out.wav", "fresh.wav"}));
    }
}

TEST(TemporaryOutputTest, FailuresThrowAndLeaveNothingBehind)
{
    EXPECT_THROW(TemporaryOutput(*output_named("/no/such/folder/out.wav")), vl_error);
    for (const Naming naming : namings) {
        TempFolder folder;
        const auto output = folder / "blocked.wav";
        // The output's path is a non-empty folder, which the commit cannot replace.
        std::filesystem::create_directories(output / "inside");
        {
            TemporaryOutput temporary(*output_named(output), naming);
            EXPECT_THROW(temporary.commit(), vl_error);  // a folder with content cannot be replaced
        }
        EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"blocked.wav"});
    }
}

TEST(TemporaryOutputTest, AFolderThatMovedOrWentAwayFailsTheCommitAndKeepsNothing)
{
    enum class Change { renamed, replaced, removed };
    for (const Naming naming : namings) {
        for (const Change change : {Change::renamed, Change::replaced, Change::removed}) {
            const std::string label = std::to_string(static_cast<int>(change)) + (naming == Naming::named ? ", named" : "");
            TempFolder folder;
            const auto output = folder / "d" / "keep.wav";
            std::filesystem::create_directory(folder / "d");
            write_file(output, "precious");
            {
                TemporaryOutput temporary(*output_named(output), naming);
                // The folder moves after the temporary exists; for replaced, a new empty "d" then
                // stands at the old path and must not receive the file.
                if (change == Change::removed)
                    std::filesystem::remove_all(folder / "d");
                else
                    std::filesystem::rename(folder / "d", folder / "e");
                if (change == Change::replaced)
                    std::filesystem::create_directory(folder / "d");
                if (change != Change::removed)
                    write_file(temporary.path(), "new");   // the writer still finds the file
                try {
                    temporary.commit();
                    ADD_FAILURE() << label << ": committed";
                } catch (const vl_error& error) {
                    EXPECT_EQ(error.message(), L"The folder of " + output.wstring() + L" moved or went away.") << label;
                }
            }
            // The original output is still there and unchanged, and no temporary is left beside
            // it.
            if (change != Change::removed) {
                EXPECT_EQ(names_in(folder / "e"), std::set<std::string>{"keep.wav"}) << label;
            }
            if (change == Change::replaced) {
                EXPECT_TRUE(names_in(folder / "d").empty()) << label;
            }
            EXPECT_EQ(names_in(folder.path()).contains("d"), change == Change::replaced) << label;
        }
    }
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
    // Only regular files and paths not yet existing qualify; "-", empty names, devices, a FIFO and
    // a folder do not, while a missing folder qualifies because creating the temporary reports the
    // error.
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
