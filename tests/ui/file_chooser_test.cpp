/*
 * Tests the file chooser's helpers: turning a wide pattern into a glob that fnmatch matches in
 * either case, mapping a filter index to a list position, and replacing the process-wide chooser
 * with a scripted one.
 */
#include "platform/ui/file_chooser.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

namespace {

TEST(FileChooserTest, PatternsMatchWithoutRegardToCase)
{
    struct Case {
        std::wstring pattern;
        std::string name;
        bool matches;
    };
    const std::vector<Case> cases = {
        {L"*.mp3", "song.mp3", true},   {L"*.mp3", "SONG.MP3", true}, {L"*.rmvb", "clip.RmVb", true},
        {L"*.rm", "clip.rmvb", false},   {L"*.m4r", "tone.M4R", true}, {L"*.mp3", "song.mp4", false},
        {L"*.wav", "a.wav.txt", false},
    };
    for (const Case& c : cases) {
        // Each letter becomes a bracket of both cases and other characters stay, as the last check
        // shows; fnmatch matches the whole name, so *.rm misses clip.rmvb.
        const std::string glob = ui::CaseInsensitiveGlob(c.pattern);
        EXPECT_EQ(fnmatch(glob.c_str(), c.name.c_str(), 0) == 0, c.matches) << glob << " " << c.name;
    }
    EXPECT_EQ(ui::CaseInsensitiveGlob(L"*.mp3"), "*.[mM][pP]3");
}

TEST(FileChooserTest, FilterIndexMapsToAPositionAndOutOfRangeMeansTheFirst)
{
    struct Case {
        int index;
        std::size_t count;
        std::size_t expected;
    };
    // Indexes count from 1, so 1 of 4 is position 0 and 4 of 4 is 3; zero, negative, past the end
    // and an empty list all give 0.
    const std::vector<Case> cases = {{1, 4, 0}, {2, 4, 1}, {4, 4, 3}, {5, 4, 0}, {0, 4, 0}, {-3, 4, 0}, {1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::FilterPosition(c.index, c.count), c.expected) << c.index << " of " << c.count;
}

TEST(FileChooserTest, TestsReplaceTheChooser)
{
    struct Scripted : ui::FileChooser {
        std::optional<ui::ChosenFile> Choose(const ui::FileChooserRequest& request) override
        {
            seen = request;
            return ui::ChosenFile{L"/out/tone", 3};
        }
        ui::FileChooserRequest seen;
    } scripted;
    ui::set_file_chooser(&scripted);
    ui::FileChooserRequest request;
    request.save = true;
    request.filters = {{L"iPhone Ringtones", {L"*.m4r"}}, {L"MP3 Files", {L"*.mp3"}}, {L"OGG Files", {L"*.ogg"}}};
    request.filter_index = 2;
    const auto chosen = ui::file_chooser().Choose(request);
    // Passing nullptr puts back a chooser other than the scripted one, as the last check shows.
    ui::set_file_chooser(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->filter_index, 3);
    EXPECT_EQ(scripted.seen.filters.size(), 3u);
    EXPECT_NE(&ui::file_chooser(), &scripted);
}

}  // namespace
