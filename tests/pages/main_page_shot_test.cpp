// The screenshot of the main page as page_shot renders it from the program's pages folder,
// kept as a test artefact (artefacts/main_page.png in the build folder).

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "pages/fixture/main_page.h"
#include "support/process.h"

TEST(MainPageShot, RendersTheWholeWindowFromThePagesFolder) {
    const std::filesystem::path artefacts = CUT_ARTEFACTS_DIR;
    std::filesystem::create_directories(artefacts);
    const std::filesystem::path page_shot = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "page_shot";
    const std::filesystem::path shot = artefacts / "main_page.png";
    std::filesystem::remove(shot);
    run_checked({page_shot.string(), "--resources", pages_test::pages_folder().string(), "--width", "722", "--height",
                 "500", "--out", shot.string(), (pages_test::pages_folder() / "DEFAULT.html").string()});
    cairo_surface_t* picture = cairo_image_surface_create_from_png(shot.string().c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 722);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 500);
    cairo_surface_destroy(picture);
}
