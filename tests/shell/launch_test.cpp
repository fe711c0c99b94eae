/*
 * Tests the shell launch helpers under a ScopedRecordingDesktop. Each program they start appears
 * in desktop.started as its argument vector, and each ShowItems request appears in desktop.shown
 * as its list of URIs. The tests check that paths arrive unchanged as single arguments, that
 * relative names are made absolute, and how file URIs are encoded. They also cover the fallback
 * from the file manager to opening the folder, and the refusal of an address that looks like an
 * option.
 */
#include "platform/shell/launch.h"
#include "platform/shell/recording_desktop.h"
#include "support/temp_folder.h"

#include "base/text_convert.h"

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
    // A folder with a space and a file name full of shell metacharacters: any splitting or quoting
    // along the way would change the argument that is recorded.
    const std::string file = folder + "/" + awkward;
    const std::string cwd = std::filesystem::current_path().string();
    shell::ScopedRecordingDesktop desktop;

    EXPECT_TRUE(shell::open_with_default(narrow_to_wide(file)));
    // A URL passes through unchanged and is not made absolute, even with its '?' and '&'.
    EXPECT_TRUE(shell::open_with_default(L"https://support.example/support.php?pid=2&rid="));
    // A relative name is resolved against the current folder, so "-rf" reaches xdg-open as cwd +
    // "/-rf" and cannot be read as an option.
    EXPECT_TRUE(shell::open_with_default(L"-rf"));
    EXPECT_TRUE(shell::open_with_default(L"log.txt"));
    // An empty target gives false and starts nothing, so five calls leave four argument vectors.
    EXPECT_FALSE(shell::open_with_default(L""));
    EXPECT_EQ(desktop.started, (std::vector<Argv>{{"xdg-open", file},
                                                  {"xdg-open", "https://support.example/support.php?pid=2&rid="},
                                                  {"xdg-open", cwd + "/-rf"},
                                                  {"xdg-open", cwd + "/log.txt"}}));
}

TEST(LaunchTest, FileUrisPercentEncodeWhatTheUriPathCannotHold)
{
    const struct {
        const wchar_t* path;
        const char* uri;
    } cases[] = {
        {L"/home/u/.local/share/Rud/0b1e.dmp", "file:///home/u/.local/share/Rud/0b1e.dmp"},
        {L"/data home #1/Rud/crash 1#.dmp", "file:///data%20home%20%231/Rud/crash%201%23.dmp"},
        {L"/100%/a?b.dmp", "file:///100%25/a%3Fb.dmp"},
        {L"/caf\u00e9.dmp", "file:///caf%C3%A9.dmp"},
        {L"/a/../b c", "file:///b%20c"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(shell::file_uri(item.path), item.uri);
}

TEST(LaunchTest, ShowsTheFileInTheFileManagerElseOpensItsFolder)
{
    TempFolder temp;
    const std::string file = (temp / "a b").string() + "/" + awkward;
    shell::ScopedRecordingDesktop desktop;
    std::vector<bool> shown;
    const auto record = [&](bool result) { shown.push_back(result); };

    // First call: the file manager answers, and nothing is started.
    shell::show_in_file_manager(narrow_to_wide(file), record);
    // The file manager is still asked, as desktop.shown gets three entries, but its failure makes
    // the folder open with xdg-open and the result stays true.
    desktop.file_manager_answers = false;
    shell::show_in_file_manager(narrow_to_wide(file), record);
    // The start is still recorded in desktop.started, but the result is false.
    desktop.start_succeeds = false;
    shell::show_in_file_manager(narrow_to_wide(file), record);
    // An empty path asks nothing, starts nothing and reports false.
    shell::show_in_file_manager(L"", record);

    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false}));
    ASSERT_EQ(desktop.shown.size(), 3u);
    for (const Argv& uris : desktop.shown) {
        ASSERT_EQ(uris.size(), 1u);
        // Decoding each URI with GLib must give back the exact path, so the encoding round-trips
        // every awkward character.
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

    // The status the desktop reports for xdg-email reaches the callback unchanged.
    desktop.exit_status = 4;
    int exit_status = -1;
    EXPECT_TRUE(shell::compose_mail({L"support@example.org", L"Veltrano Crash Reporter", L"",
                                     {narrow_to_wide(log), narrow_to_wide(dump)}},
                                    [&](int status) { exit_status = status; }));
    EXPECT_EQ(exit_status, 4);
    // An empty address is left out, and the body is passed as one argument with its newline and
    // quotes.
    EXPECT_TRUE(shell::compose_mail({L"", L"s $x", L"line 1\nline \"2\"", {}}));
    // An address starting with "--" is refused before anything is started.
    EXPECT_FALSE(shell::compose_mail({L"--utf8", L"s", L"", {}}));
    // The expected argument order is --utf8, then the subject, each attachment in the given order,
    // any body, and the address last. The empty body of the first mail adds no --body.
    EXPECT_EQ(desktop.started,
              (std::vector<Argv>{{"xdg-email", "--utf8", "--subject", "Veltrano Crash Reporter", "--attach", log, "--attach",
                                  dump, "support@example.org"},
                                 {"xdg-email", "--utf8", "--subject", "s $x", "--body", "line 1\nline \"2\""}}));
}

}  // namespace
