// The program's resource URLs: one resolver for the program and page_shot, answered from the
// embedded resources or, in the tool, from the files of a folder; nothing else is loaded.

#include "app/resources/program_resources.h"
#include "app/resources/resource_url.h"

#include "base/text_convert.h"
#include "support/page/page_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// Checks how a resource URL becomes a resource id and then bytes, first through the resolver
// functions with a lookup the test supplies, then through the program's embedded resources. The
// last test runs the page_shot tool found beside the test binary on a page in a folder and reads
// pixels of its picture to see which backgrounds were loaded. repeated builds the long names that
// probe the 259-character limit.
std::wstring repeated(wchar_t c, std::size_t count) { return std::wstring(count, c); }

TEST(ResourceUrl, NamesTheResourceOfItsFirst259Characters)
{
    struct Case {
        std::wstring url;
        std::optional<resource_id> expected;
    };
    // 252 name characters after "res-vl:" fill the 259 kept characters exactly.
    const std::wstring long_name = repeated(L'a', 252);
    // Text after "res-vl:" (found after another prefix too, as in "x-res-vl:") is split at its
    // last dot; "html" becomes HTML, no or an empty extension gives HTML, and png stays as
    // written. Only 259 characters count: 7 + 252 + 4 is 263, so ".png" is lost, while 7 + 248 + 4
    // is exactly 259 and keeps it; an upper-case prefix or one beyond the limit names nothing.
    const std::vector<Case> cases = {
        {L"res-vl:COMMON-STYLES.HTML", resource_id{L"COMMON-STYLES", L"HTML"}},
        {L"res-vl:COMMON-STYLES.html", resource_id{L"COMMON-STYLES", L"HTML"}},
        {L"res-vl:COMMON-STYLES", resource_id{L"COMMON-STYLES", L"HTML"}},
        {L"res-vl:xpframe.png", resource_id{L"xpframe", L"png"}},
        {L"res-vl:icon_information.png", resource_id{L"icon_information", L"png"}},
        {L"res-vl:archive.tar.gz", resource_id{L"archive.tar", L"gz"}},
        {L"res-vl:trailing.", resource_id{L"trailing", L"HTML"}},
        {L"x-res-vl:a:b.png", resource_id{L"a:b", L"png"}},
        {L"res-vl:" + long_name + L".png", resource_id{long_name, L"HTML"}},           // ".png" is cut off
        {L"res-vl:" + repeated(L'b', 248) + L".png", resource_id{repeated(L'b', 248), L"png"}},
        {L"res-vl:" + repeated(L'é', 252) + L"é.png", resource_id{repeated(L'é', 252), L"HTML"}},  // characters, not bytes
        {L"theme:v-spin-plus-normal", std::nullopt},
        {L"stock:arrow-down", std::nullopt},
        {L"RES-VL:ICON.PNG", std::nullopt},
        {L"res-vl", std::nullopt},
        {L"", std::nullopt},
        {repeated(L'x', 259) + L"res-vl:a.png", std::nullopt},
        {L"../../etc/passwd", std::nullopt},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters of a failing URL are printed, which keeps the long cases
        // readable.
        EXPECT_EQ(resource_for_url(c.url), c.expected) << wide_to_narrow(c.url.substr(0, 40));
    }
}

TEST(ResourceUrl, LooksUpOnlyWhatAUrlNamesAndAnswersOnlyFoundBytes)
{
    struct Case {
        std::string url;
        int lookups;
        std::optional<std::string> answer;
    };
    // A URL that names no resource causes no lookup; a found but empty resource answers nothing,
    // like a missing one.
    const std::vector<Case> cases = {
        {"res-vl:styles.html", 1, "css"},
        {"res-vl:empty.png", 1, std::nullopt},
        {"res-vl:missing.png", 1, std::nullopt},
        {"theme:v-spin-plus-normal", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"file:///etc/passwd", 0, std::nullopt},
        {std::string(260, 'x') + "res-vl:styles.html", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        int lookups = 0;
        // This lookup counts its calls and knows two resources: one with bytes and one empty.
        const auto answer = load_resource_url(c.url, [&](const resource_id& id) -> std::optional<std::string> {
            ++lookups;
            if (id == resource_id{L"styles", L"HTML"})
                return "css";
            if (id == resource_id{L"empty", L"png"})
                return "";
            return std::nullopt;
        });
        EXPECT_EQ(lookups, c.lookups) << c.url.substr(0, 40);
        EXPECT_EQ(answer, c.answer) << c.url.substr(0, 40);
    }
}

TEST(ProgramResources, TheBoxPagesAreEmbeddedAndFoundWithoutRegardToCase)
{
    // The names are written in mixed case, yet each must be found among the embedded pages.
    for (const wchar_t* page : {L"messagebox", L"ExportBox", L"LoadBox"}) {
        const auto bytes = find_embedded_resource({page, L"HTML"});
        ASSERT_TRUE(bytes) << wide_to_narrow(page);
        EXPECT_EQ(bytes->substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with a byte-order mark";
    }
    // A URL without an extension resolves to the same HTML resource as the upper-case name.
    EXPECT_EQ(load_program_url("res-vl:MessageBox"), find_embedded_resource({L"MESSAGEBOX", L"HTML"}));
    EXPECT_FALSE(load_program_url("res-vl:no-such-page.html"));
}

// page_shot is expected in the same folder as the running test binary, found through
// /proc/self/exe.
std::string page_shot() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "page_shot").string(); }

TEST(ProgramResources, PageShotAnswersTheSameUrlsFromTheFilesOfItsFolder)
{
    TempFolder top;
    const std::filesystem::path folder = top / "pages";
    std::filesystem::create_directory(folder);
    // File names differ in case from the URLs (Styles.htm for res-vl:styles, dot.PNG for DOT.png),
    // so the tool must match them without regard to case and read an HTML resource from a .htm
    // file.
    write_file(folder / "Styles.htm", "body { margin: 0 } #box { width: 50px; height: 20px; background-image: url(res-vl:DOT.png) }");
    write_file(folder / "dot.PNG", html_test::png_cells(50, 20, {0xff0000}));
    // Beside the folder, where no URL may reach.
    write_file(top / "outside.png", html_test::png_cells(50, 20, {0x00ff00}));
    // Three 50 by 20 divs stack at y 0, 20 and 40: the box with the folder's picture, one reaching
    // out of the folder through res-vl:, and one naming the outer file by a relative path.
    write_file(folder / "page.html",
               "<style>@import url(res-vl:styles);</style><body>"
               "<div id=box></div>"
               "<div id=escape style='width:50px;height:20px;background-image:url(res-vl:../outside.png)'></div>"
               "<div id=file style='width:50px;height:20px;background-image:url(../outside.png)'></div></body>");
    const std::string shot = (top / "shot.png").string();
    const std::string output = run_checked({page_shot(), "--width", "100", "--height", "60", "--resources", folder.string(),
                                            "--rect", "#box", "--out", shot, (folder / "page.html").string()});
    // page_shot prints the border box of each --rect selector as x, y, width and height.
    EXPECT_EQ(output, "rect #box 0 0 50 20\n");
    cairo_surface_t* picture = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    // Reads one 32-bit pixel of the decoded image and masks off the top byte, leaving the RGB
    // value.
    const auto pixel = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(25, 10), 0xff0000u) << "the folder's picture";
    EXPECT_EQ(pixel(25, 30), 0xffffffu) << "no file outside the folder";
    EXPECT_EQ(pixel(25, 50), 0xffffffu) << "no file by its own path";
    cairo_surface_destroy(picture);
}

}  // namespace
