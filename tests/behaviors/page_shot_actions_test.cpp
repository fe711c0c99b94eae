// page_shot drives the program's behaviors through its element actions: values, attributes,
// states, events and the focus, then input, and prints what the view hears.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "behavior_page.h"
#include "pages/fixture/main_page.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// page_shot is found beside the running test binary, through the /proc/self/exe link.
std::string page_shot()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "page_shot").string();
}

// The slider here is 684 by 120 at the view's top left, since the body has no margin, and the time
// field follows below it. The probes in the tests rely on these sizes.
const char* const fixture_page =
    "<style>body { margin: 0; font: 12px sans-serif } #slider0 { behavior: vl-progress; width: 684px; height: 120px }"
    ".time_selector { behavior: time_selector; width: 178px; height: 26px }</style>"
    "<body><widget id=slider0 current_time=0 full_time=0 start_time=0 end_time=0 disabled>"
    "<popup id=poptime>00:00</popup></widget>"
    "<widget id=start_time class=time_selector time=0 time_min=0 time_max=99999 focus=0></widget></body>";

// Each fixture owns a temporary folder holding the page and the slider pictures. Each run rewrites
// events.txt and starts page_shot on a 700 by 200 view that reads its resources from that folder.
struct fixture {
    fixture()
    {
        write_file(folder / "page.html", fixture_page);
        // The part of the URL after the colon becomes the file name, so res-vl:sliderfront.png is
        // written as sliderfront.png.
        for (const auto& [url, bytes] : behavior_test::slider_pictures())
            write_file(folder / url.substr(url.find(':') + 1), bytes);
    }
    ProcessResult run(const std::string& events)
    {
        write_file(folder / "events.txt", events);
        return run_process({page_shot(), "--width", "700", "--height", "200", "--resources", folder.path().string(),
                            "--events", (folder / "events.txt").string(), (folder / "page.html").string()});
    }
    TempFolder folder;
};

TEST(PageShotActions, SetTheSlidersWaveformTimesAndStateThenDragItsStartHandle)
{
    fixture f;
    const std::string shot = (f.folder / "dragged.png").string();
    // The script first sets three waveform pairs, the times (end before start) and the enabled
    // state. It then drags the start handle from x 105 to 150, focuses the time field, presses Up,
    // sends it an event and saves the picture.
    const ProcessResult result = f.run(
        "values #slider0 0.5,-0.5,0.5,-0.5,0.5,-0.5\n"
        "attr #slider0 full_time 669000\n"
        "attr #slider0 end_time 300000\n"
        "attr #slider0 start_time 100000\n"
        "state #slider0 -disabled\n"
        "post #slider0 4 0xCA45\n"
        "move 105 5\ndown 105 5\nmove 150 5\nup 150 5\n"
        "focus #start_time\nkey UP\n"
        "send #start_time 4 51781\n"
        "shot " + shot + "\n");
    ASSERT_EQ(result.exit_code, 0);
    // Two lines come from the slider, for the move and the release of the start handle, then one
    // from the time field.
    EXPECT_EQ(result.output,
              "event 4 90278 id=slider0 value=00:00\n"
              "event 4 90278 id=slider0 value=00:00\n"
              "event 4 90278 id=start_time value=\n");

    cairo_surface_t* picture = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    // Each pixel of a Cairo image surface is one native 32-bit word. Masking off the top byte
    // leaves 0xRRGGBB.
    const auto at = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };
    // The press at 105 and the release at 150 move the handle 45 pixels, so its picture now starts
    // at 145 instead of 100.
    EXPECT_EQ(at(145, 5), behavior_test::start_colour) << "the start handle where it was dropped";
    EXPECT_EQ(at(300, 5), behavior_test::end_colour);
    // current_time stays 0, so the marker's picture starts at the view's left edge.
    EXPECT_EQ(at(0, 60), behavior_test::marker_colour);
    cairo_surface_destroy(picture);
}

// The PNG's pixel (0xRRGGBB) at a point.
class png_picture {
public:
    // The surface lives as long as the object. ok() must be checked before at(), since a failed
    // load leaves a surface in an error state with no pixels.
    explicit png_picture(const std::filesystem::path& file)
        : m_surface(cairo_image_surface_create_from_png(file.string().c_str())) {}
    ~png_picture() { cairo_surface_destroy(m_surface); }
    bool ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    unsigned at(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }

private:
    cairo_surface_t* m_surface;
};

// page_shot on the program's main page, with its slider showing a file of 669 s whose selection
// runs from 100 s to 400 s; where the slider is.
struct main_page_slider {
    // page_shot answers "rect #slider0 left top ...". The first two words are skipped, and left
    // and top stay -1 if the answer cannot be read, which the tests assert against.
    main_page_slider()
    {
        std::istringstream rect(run_checked(command({"--rect", "#slider0"})));
        std::string word, selector;
        rect >> word >> selector >> left >> top;
    }
    std::vector<std::string> command(const std::vector<std::string>& arguments) const
    {
        // Every command loads DEFAULT.html from the pages folder at 722 by 500, with that folder
        // as the resources. The page's path goes last, after any extra arguments.
        std::vector<std::string> run = {page_shot(), "--width", "722", "--height", "500", "--resources",
                                        pages_test::pages_folder().string()};
        run.insert(run.end(), arguments.begin(), arguments.end());
        run.push_back((pages_test::pages_folder() / "DEFAULT.html").string());
        return run;
    }
    // Runs the input after loading the slider and keeps the picture of the page at its end.
    std::string run(const std::string& input, const std::filesystem::path& shot) const
    {
        // 670 equal pairs of 0.5 and -0.5, joined by commas with none before the first.
        std::string values;
        for (int i = 0; i < 670; ++i)
            values += i ? ",0.5,-0.5" : "0.5,-0.5";
        // Before the given input, the slider gets the waveform, a full time of 669 s and a
        // selection from 100 s to 400 s. It is then enabled and gets the same posted event as in
        // the small fixture's script.
        write_file(folder / "events.txt",
                   "values #slider0 " + values + "\nattr #slider0 full_time 669000\nattr #slider0 start_time 100000\n"
                   "attr #slider0 end_time 400000\nstate #slider0 -disabled\npost #slider0 4 0xCA45\n" + input);
        return run_checked(command({"--events", (folder / "events.txt").string(), "--out", shot.string()}));
    }
    // A point in the "x y" line form that follows move, down and up in the events file.
    static std::string at(int x, int y) { return std::to_string(x) + ' ' + std::to_string(y) + '\n'; }

    TempFolder folder;
    int left = -1, top = -1;
};

// Pictures are written under CUT_ARTEFACTS_DIR so they outlive the run. Any old file of the same
// name is removed first, so a picture left from an earlier run cannot be the one that is checked.
std::filesystem::path artefact(const std::string& name)
{
    const std::filesystem::path artefacts = CUT_ARTEFACTS_DIR;
    std::filesystem::create_directories(artefacts);
    std::filesystem::remove(artefacts / name);
    return artefacts / name;
}

TEST(PageShotActions, DragOfTheStartHandleOnTheMainPage)
{
    const std::filesystem::path shot = artefact("main_page_slider_drag.png");
    const main_page_slider slider;
    const int left = slider.left, top = slider.top;
    ASSERT_GE(left, 0);
    const int handle_x = left + 105, handle_y = top + 5;  // the start handle at position 100
    const auto at = main_page_slider::at;
    const std::string output =
        slider.run("move " + at(handle_x, handle_y) + "down " + at(handle_x, handle_y) + "move " +
                       at(handle_x + 100, handle_y) + "up " + at(handle_x + 100, handle_y),
                   shot);
    // Counts the slider's announcements, searching again from one past each match.
    size_t announced = 0;
    for (size_t found = output.find("event 4 90278 id=slider0"); found != std::string::npos;
         found = output.find("event 4 90278 id=slider0", found + 1))
        ++announced;
    EXPECT_EQ(announced, 2u) << output << "the move and the release of the start handle";

    const png_picture picture(shot);
    ASSERT_TRUE(picture.ok());
    const int above_waveform = top + 12 + 10;  // the waveform's peaks of 0.5 begin at 12 + 26
    // Position p lies at the slider's left plus 7 plus p. After the drag, the selection runs from
    // 200 to 400, so column 300 is marked, 500 is not, and 150 is no longer marked.
    const auto column = [&](int position) { return left + 7 + position; };
    EXPECT_NE(picture.at(column(300), above_waveform), picture.at(column(500), above_waveform))
        << "the selection from 200 to 400 is marked";
    EXPECT_EQ(picture.at(column(150), above_waveform), picture.at(column(500), above_waveform))
        << "the start left 100 for 200";
    EXPECT_EQ(picture.at(column(500), top + 12 + 26), 0x4B4BC8u) << "the waveform's outline";
}

// While the marker is dragged, the time bubble shows below the slider with its tail pointing up
// at the marker's line, and its text inside the bubble.
TEST(PageShotActions, TheTimeBubbleOfAMarkerDragPointsUpAtTheMarker)
{
    const std::filesystem::path shot = artefact("main_page_time_popup.png");
    const main_page_slider slider;
    ASSERT_GE(slider.left, 0);
    const int position = 300;
    const int x = slider.left + 7 + position, y = slider.top + 110;  // in the seek strip
    const std::string output = slider.run(
        "move " + main_page_slider::at(x, y) + "down " + main_page_slider::at(x, y) + "rect #poptime\n", shot);
    // With no rect line, find gives npos and min clamps it to the output's size. The stream is
    // then empty, word stays empty, and the ASSERT prints the output.
    std::istringstream said(output.substr(std::min(output.find("rect #poptime "), output.size())));
    std::string word, selector;
    html::rect bubble{-1, -1, 0, 0};
    said >> word >> selector >> bubble.left >> bubble.top >> bubble.width >> bubble.height;
    ASSERT_EQ(word, "rect") << output;
    // The bubble starts at the marker's position without the 7-pixel offset of the line, and 4
    // pixels below the 120-pixel slider.
    EXPECT_EQ(bubble.left, slider.left + position);
    EXPECT_EQ(bubble.top, slider.top + 120 + 4);

    const png_picture picture(shot);
    ASSERT_TRUE(picture.ok());
    constexpr unsigned bubble_colour = 0x2B2F3A;
    const int line = slider.left + 7 + position;  // the marker's 2-pixel line: line and line + 1
    EXPECT_EQ(picture.at(line, slider.top + 60), 0xC94A4Au) << "the marker";
    // The top rows hold the tail alone, over the line; the body goes down to the bubble's bottom.
    constexpr int tail_rows = 6;
    // In the tail rows, every bubble-coloured pixel must lie between 3 columns left of the line
    // and 2 right of it, so the tail stays narrow over the marker's two columns.
    for (int row = 0; row < tail_rows; ++row)
        for (int column = bubble.left; column < bubble.right(); ++column)
            if (picture.at(column, bubble.top + row) == bubble_colour) {
                EXPECT_GE(column, line - 3) << "row " << row;
                EXPECT_LE(column, line + 2) << "row " << row;
            }
    EXPECT_EQ(picture.at(line, bubble.top + 3), bubble_colour) << "the tail";
    EXPECT_EQ(picture.at(bubble.left + bubble.width / 2, bubble.bottom() - 2), bubble_colour) << "the body";
    // The white text lies in the body, below the tail and above its bottom edge.
    int text_top = bubble.bottom(), text_bottom = -1;
    // Finds the topmost and bottommost rows that hold white pixels inside the bubble's box.
    for (int row = bubble.top; row < bubble.bottom(); ++row)
        for (int column = bubble.left; column < bubble.right(); ++column)
            if (picture.at(column, row) == 0xFFFFFFu) {
                text_top = std::min(text_top, row);
                text_bottom = std::max(text_bottom, row);
            }
    EXPECT_GT(text_top, bubble.top + tail_rows) << "the text";
    EXPECT_LT(text_bottom, bubble.bottom() - 1) << "the text";
}

TEST(PageShotActions, RejectLinesTheyCannotRead)
{
    fixture f;
    // Each line alone must make page_shot exit with 1. The cases are an unknown element, missing
    // or extra words, a state without + or -, an unknown state, a value that is not a number, and
    // a negative or spelled-out number.
    for (const char* line : {"attr #missing full_time 1", "attr #slider0", "state #slider0 +bogus",
                             "state #slider0 disabled", "state #slider0", "values #slider0 1,x", "send #slider0 4",
                             "post #slider0 4 -1", "send #slider0 four 0", "focus", "focus #slider0 extra"})
        EXPECT_EQ(f.run(std::string(line) + "\n").exit_code, 1) << line;
}

}  // namespace
