/*
 * Runs the page_shot tool as a separate process on a page written to a temporary folder and checks
 * both what it prints and the pictures it writes. The tool takes a view size, a resource folder,
 * an events file to replay, rectangles to report and an output picture; the test compares its
 * whole standard output and opens each PNG with cairo to check the picture size. A second test
 * checks the exit code for each kind of bad input.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// The tool is looked up next to the running test executable, through the /proc/self/exe link.
std::string page_shot() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "page_shot").string(); }

}  // namespace

TEST(PageShot, RunsEventsPrintsEventsAndRectanglesAndWritesPictures) {
    TempFolder folder;
    // The import names the style file in capitals while it is stored in lower case, so the
    // resource lookup must ignore case, or #b would have no size.
    write_file(folder / "page.html",
               "\xEF\xBB\xBF<style>@import url(res-vl:COMMON-STYLES.HTML);</style>"
               "<body><div id=b>Go</div><div id=gone>x</div><input type=checkbox id=c></body>");
    write_file(folder / "common-styles.html",
               "body { margin: 0 } #b { behavior: button; width: 60px; height: 20px } #gone { display: none }"
               "#c { display: block }");
    // Each line is one step: a click at a point, a rectangle report, a key by name, a picture of
    // the page at that moment.
    write_file(folder / "events.txt", "click 10 10\nrect #b\nkey TAB\nkey SPACE\nshot " +
                                          (folder / "mid.png").string() + "\n");
    std::string output = run_checked({page_shot(), "--width", "200", "--height", "100", "--resources",
                                      folder.path().string(), "--events", (folder / "events.txt").string(), "--rect",
                                      "#gone", "--rect", "#c", "--out", (folder / "final.png").string(),
                                      (folder / "page.html").string()});
    // Lines come in the order of the events file, then the --rect options; a hidden element
    // reports none, and the Tab and Space keys leave the checkbox checked.
    EXPECT_EQ(output,
              "event 1 0 id=b value=Go\n"
              "event 0 0 id=b value=Go\n"
              "rect #b 0 0 60 20\n"
              "event 2 0 id=c value=true\n"
              "rect #gone none\n"
              "rect #c 0 20 13 13\n");
    // Both the picture taken mid-run and the final one have the view's size.
    for (const char* name : {"mid.png", "final.png"}) {
        cairo_surface_t* picture = cairo_image_surface_create_from_png((folder / name).string().c_str());
        EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << name;
        EXPECT_EQ(cairo_image_surface_get_width(picture), 200);
        EXPECT_EQ(cairo_image_surface_get_height(picture), 100);
        cairo_surface_destroy(picture);
    }
}

TEST(PageShot, RejectsBadInput) {
    TempFolder folder;
    write_file(folder / "page.html", "<body></body>");
    // A move step with only one coordinate.
    write_file(folder / "events.txt", "move 1\n");
    const std::vector<std::vector<std::string>> cases = {
        {page_shot(), "--events", (folder / "events.txt").string(), (folder / "page.html").string()},
        {page_shot(), (folder / "missing.html").string()},
        {page_shot(), "--width", "wide", (folder / "page.html").string()},
        {page_shot()},
        {page_shot(), "--window", "--out", (folder / "x.png").string(), (folder / "page.html").string()},
    };
    // Unusable input files end with code 1; bad or missing command-line arguments, or --window
    // together with --out, end with code 2.
    const int expected[] = {1, 1, 2, 2, 2};
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(run_process(cases[i]).exit_code, expected[i]) << i;
}
