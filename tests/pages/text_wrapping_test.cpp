// A long path in the message box breaks after a "/" (and inside a folder name too wide for a
// line), so the whole path shows inside the window.

#include <gtest/gtest.h>

#include <string>

#include "pages/fixture/main_page.h"

using pages_test::program_page;

namespace {

// Paths of 150 characters without a blank; the second has a folder name wider than the box.
const std::string short_folders =
    "/home/user/Music/Ringtones/2024/Summer/Holiday/Beach/Evening/Party/Friends/Collection/Some_Artist/Some_Album/Disc_1/Bonus_Tracks/"
    "the_last_component.mp3";
const std::string wide_folder =
    "/home/user/Some_Very_Long_Folder_Name_Without_Any_Blank_Or_Slash_In_It_At_All_Whatsoever_Really_Truly_Long/And_More/"
    "Another/the_last_component.mp3";

}  // namespace

TEST(TextWrapping, TheMessageBoxBreaksALongPathAndShowsItWhole) {
    for (const std::string* each : {&short_folders, &wide_folder}) {
        const std::string& path = *each;
        SCOPED_TRACE(path);
        program_page box(L"MESSAGEBOX", 444, 201);
        html_test::page& p = box.page;
        const html::element msg = p.by_id("msg");
        // As the message box fills it: the text as markup, lines joined with <br />.
        msg.set_inner_html("File: " + path + " already exists.<br />Do you want to replace it?");
        const html::rect text = p.border_box("msg");
        EXPECT_LE(text.right(), 444) << "the text box stays inside the window";
        EXPECT_GE(text.height, 4 * 14) << "the path takes several lines";
        // Ink reaches the text box's last line: nothing was pushed out of it.
        bool ink = false;
        for (int x = text.left; x < text.right() && !ink; ++x)
            for (int y = text.bottom() - 14; y < text.bottom() && !ink; ++y) ink = p.pixel(x, y) != 0xFFFFFF;
        EXPECT_TRUE(ink);
        if (each == &wide_folder) p.save_png((pages_test::artefacts_folder() / "message_box_long_path.png").string());
    }
}
