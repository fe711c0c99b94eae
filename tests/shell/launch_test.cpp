#include "platform/shell/launch.h"
#include "platform/shell/recording_desktop.h"
#include "support/temp_folder.h"

#include "engine/base/text_convert.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Argv = std::vector<std::string>;

// A name that a shell would split, expand and unquote.
const std::string awkward = "it's \"my\" $HOME `x` ; rm -rf *.mp3";

TEST(LaunchTest, ArgumentVectorsCarryPathsUnchangedAndAbsolute)
{
    TempFolder temp;
    const std::string folder = (temp / "a b").string();
    const std::string file = folder + "/" + awkward;
    const std::string cwd = std::filesystem::current_path().string();
    shell::ScopedRecordingDesktop desktop;

    EXPECT_TRUE(shell::open_with_default(narrow_to_wide(file)));
    EXPECT_TRUE(shell::open_with_default(L"https://support.example/support.php?pid=2&rid="));
    EXPECT_TRUE(shell::open_with_default(L"-rf"));
    EXPECT_TRUE(shell::open_with_default(L"log.txt"));
    EXPECT_FALSE(shell::open_with_default(L""));
    EXPECT_EQ(desktop.started, (std::vector<Argv>{{"xdg-open", file},
                                                  {"xdg-open", "https://support.example/support.php?pid=2&rid="},
                                                  {"xdg-open", cwd + "/-rf"},
                                                  {"xdg-open", cwd + "/log.txt"}}));
}

TEST(LaunchTest, ShowsTheFileInTheFileManagerElseOpensItsFolder)
{
    TempFolder temp;
    const std::string file = (temp / "a b").string() + "/" + awkward;
    shell::ScopedRecordingDesktop desktop;

    EXPECT_TRUE(shell::show_in_file_manager(narrow_to_wide(file)));
    desktop.file_manager_answers = false;
    EXPECT_TRUE(shell::show_in_file_manager(narrow_to_wide(file)));
    desktop.start_succeeds = false;
    EXPECT_FALSE(shell::show_in_file_manager(narrow_to_wide(file)));

    ASSERT_EQ(desktop.shown.size(), 3u);
    for (const Argv& uris : desktop.shown) {
        ASSERT_EQ(uris.size(), 1u);
        gchar* path = g_filename_from_uri(uris[0].c_str(), nullptr, nullptr);
        EXPECT_STREQ(path, file.c_str()) << uris[0];
        g_free(path);
    }
    EXPECT_EQ(desktop.started, (std::vector<Argv>{{"xdg-open", (temp / "a b").string()}, {"xdg-open", (temp / "a b").string()}}));
}

TEST(LaunchTest, ComposesMailWithAttachmentsAndRefusesOptionLikeAddresses)
{
    TempFolder temp;
    const std::string dump = (temp / "a b").string() + "/" + awkward + ".dmp";
    const std::string log = (temp / "a b").string() + "/log.txt";
    shell::ScopedRecordingDesktop desktop;

    EXPECT_TRUE(shell::compose_mail({L"support@example.org", L"Veltrano Crash Reporter", L"",
                                     {narrow_to_wide(log), narrow_to_wide(dump)}}));
    EXPECT_TRUE(shell::compose_mail({L"", L"s $x", L"line 1\nline \"2\"", {}}));
    EXPECT_FALSE(shell::compose_mail({L"--utf8", L"s", L"", {}}));
    EXPECT_EQ(desktop.started,
              (std::vector<Argv>{{"xdg-email", "--utf8", "--subject", "Veltrano Crash Reporter", "--attach", log, "--attach",
                                  dump, "support@example.org"},
                                 {"xdg-email", "--utf8", "--subject", "s $x", "--body", "line 1\nline \"2\""}}));
}

}  // namespace
