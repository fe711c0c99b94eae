// page_shot drives the program's behaviors through its element actions: values, attributes,
// states, events and the focus, then input, and prints what the view hears.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "behavior_page.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

std::string page_shot()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "page_shot").string();
}

const char* const fixture_page =
    "<style>body { margin: 0; font: 12px sans-serif } #slider0 { behavior: vl-progress; width: 684px; height: 120px }"
    ".time_selector { behavior: time_selector; width: 178px; height: 26px }</style>"
    "<body><widget id=slider0 current_time=0 full_time=0 start_time=0 end_time=0 disabled>"
    "<popup id=poptime>00:00</popup></widget>"
    "<widget id=start_time class=time_selector time=0 time_min=0 time_max=99999 focus=0></widget></body>";

struct fixture {
    fixture()
    {
        write_file(folder / "page.html", fixture_page);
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
    EXPECT_EQ(result.output,
              "event 4 90278 id=slider0 value=00:00\n"
              "event 4 90278 id=slider0 value=00:00\n"
              "event 4 90278 id=start_time value=\n");

    cairo_surface_t* picture = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    const auto at = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(145, 5), behavior_test::start_colour) << "the start handle where it was dropped";
    EXPECT_EQ(at(300, 5), behavior_test::end_colour);
    EXPECT_EQ(at(0, 60), behavior_test::marker_colour);
    cairo_surface_destroy(picture);
}

TEST(PageShotActions, RejectLinesTheyCannotRead)
{
    fixture f;
    for (const char* line : {"attr #missing full_time 1", "attr #slider0", "state #slider0 +bogus",
                             "state #slider0 disabled", "state #slider0", "values #slider0 1,x", "send #slider0 4",
                             "post #slider0 4 -1", "send #slider0 four 0", "focus", "focus #slider0 extra"})
        EXPECT_EQ(f.run(std::string(line) + "\n").exit_code, 1) << line;
}

}  // namespace
