// The main view over the real controller and engine: a dropped file is analysed and drawn,
// and an export writes the selection. The loaded view's picture is kept as a test artefact
// (artefacts/main_view_loaded.png in the build folder).
#include "main_view_fixture.h"

#include "app/controller/app_controller.h"
#include "app/controller/task_manager_port.h"
#include "support/main_loop.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The view's page painted into an image; pixel colours read back as 0xRRGGBB.
class page_picture {
public:
    explicit page_picture(html::view& page)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width(), page.height()), cairo_surface_destroy)
    {
        cairo_t* cr = cairo_create(m_surface.get());
        page.update_layout();
        page.paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(m_surface.get());
    }
    void save(const std::filesystem::path& file) const
    {
        std::filesystem::create_directories(file.parent_path());
        EXPECT_EQ(cairo_surface_write_to_png(m_surface.get(), file.c_str()), CAIRO_STATUS_SUCCESS);
    }
    unsigned pixel(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(m_surface.get()) + y * cairo_image_surface_get_stride(m_surface.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> m_surface;
};

TEST(MainViewEngineTest, ADroppedFileIsDrawnAndAnExportWritesTheSelection)
{
    TempFolder folder;
    const auto wav = folder / "ten seconds.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", wav.string(), "synth", "10", "sine", "440"});

    answering_app app;
    scripted_chooser chooser;
    ui::set_file_chooser(&chooser);
    shell::ScopedRecordingDesktop desktop;
    task_manager_port engine;
    app_controller controller(engine);
    ui::Frame frame;
    CMainView view;
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 722, 500}));
    ASSERT_TRUE(view.CreateChild(frame));
    ASSERT_TRUE(view.bind_controller(&controller));
    const auto by_id = [&](const wchar_t* id) { return view.page().root().find_first("id", id); };

    const std::optional<html::rect> slider = by_id(L"slider0").location(html::box::content, html::relative_to::view);
    ASSERT_TRUE(slider);
    // The waveform's left end lies 7 pixels into the slider, its zero line 12 + 48 pixels down.
    const int left = slider->left + 7;
    const int middle = slider->top + 12 + 48;
    const page_picture before(view.page());

    std::vector<std::wstring> dropped{wav.wstring()};
    view.SendMessage(ui::WM_DROPFILES, reinterpret_cast<ui::WPARAM>(&dropped));
    EXPECT_TRUE(run_until([&] { return by_id(L"input_file").attribute_or("file", L"") == wav.wstring(); })) << "the file was not loaded";
    ASSERT_EQ(by_id(L"input_file").attribute_or("file", L""), wav.wstring());
    EXPECT_EQ(by_id(L"slider0").attribute_or("full_time", L""), L"10000");
    EXPECT_EQ(by_id(L"full-time-label").inner_text(), L"00:00:10.000");
    view.page().run_posted();

    // 670 pairs: the waveform covers the first 670 columns and nothing after them.
    const page_picture after(view.page());
    after.save(std::filesystem::path(CUT_ARTEFACTS_DIR) / "main_view_loaded.png");
    EXPECT_NE(after.pixel(left + 600, middle), before.pixel(left + 600, middle));
    EXPECT_NE(after.pixel(left + 665, middle), before.pixel(left + 665, middle));
    EXPECT_EQ(after.pixel(left + 674, middle), before.pixel(left + 674, middle));

    // Export 1 s to 3 s to Ogg Vorbis.
    by_id(L"start_time").set_attribute("time", L"1000");
    by_id(L"end_time").set_attribute("time", L"3000");
    const auto ogg = folder / "two seconds.ogg";
    chooser.answers.push_back(ui::ChosenFile{ogg.wstring(), 3});
    const html::element go = by_id(L"go-button");
    go.send_event(html::button_click, 0, go);

    EXPECT_TRUE(app.boxes.empty()) << std::string(app.boxes.empty() ? "" : "message shown");
    EXPECT_EQ(desktop.shown.size(), 1u);
    const double seconds = std::atof(run_checked({"soxi", "-D", ogg.string()}).c_str());
    EXPECT_NEAR(seconds, 2.0, 0.01);
    EXPECT_EQ(run_checked({"soxi", "-t", ogg.string()}), "vorbis\n");

    frame.DestroyWindow();
    ui::set_file_chooser(nullptr);
}

}  // namespace
