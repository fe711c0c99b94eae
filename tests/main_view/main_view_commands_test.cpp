// The main view's commands on the real main page: what each button, the slider and a drop
// send to the recording controller, the open and save choosers, the export's checks and the
// load and export boxes.
#include "main_view_fixture.h"

#include "app/behaviors/page_behaviors.h"
#include "app/settings/settings_manager.h"
#include "platform/html_window/page_window.h"
#include "platform/shell/launch.h"
#include "platform/ui/input.h"
#include "support/main_loop.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The tests use the settings store's defaults and leave them as they found them.
class MainViewCommandsTest : public MainViewTest {
protected:
    // The constructor copies the process-wide settings store and then resets it to its defaults,
    // so each test starts from default filter and folder values.
    MainViewCommandsTest() : m_saved(main_settings::instance()) { main_settings::instance() = main_settings(); }
    // The destructor writes the saved copy back so that changes made by the exports, such as the
    // stored filter index and folder, do not carry into the next test.
    ~MainViewCommandsTest() override { main_settings::instance() = m_saved; }

    // The page of the box that runs (it has the keyboard focus), or nothing.
    static html::element box_element(const std::wstring& id)
    {
        // While a load or export box runs it holds the keyboard focus, so a `later` callback can
        // find the box's page through the focused window; a focused window that is not a page
        // window gives an empty element.
        auto* box_view = dynamic_cast<html_window::PageWindow*>(ui::FocusedWindow());
        return box_view ? box_view->page().root().find_first("id", id) : html::element();
    }

    // Each test gets its own temporary folder for inputs and outputs.
    TempFolder folder;
    // The name contains a blank, so the expected command lines check that the view quotes paths in
    // double quotes.
    std::wstring input = (folder / "in put.mp3").wstring();

private:
    // The settings as they stood before the test, restored by the destructor.
    main_settings m_saved;
};

TEST_F(MainViewCommandsTest, NothingIsSentBeforeAFileIsLoaded)
{
    // With no file loaded, Play, Preview and Go must neither send a line, open a chooser nor show
    // a box.
    for (const char* button : {"play-button", "preview-button", "go-button"})
        click(button);
    EXPECT_TRUE(core.lines.empty());
    EXPECT_TRUE(chooser.requests.empty());
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(MainViewCommandsTest, OpeningAFileAnalysesItInTheLoadBoxAndShowsItsName)
{
    // The queued answer picks the input with filter 1; the `later` callback then runs while the
    // load box is open.
    chooser.answers.push_back(ui::ChosenFile{input, 1});
    std::vector<std::wstring> lines_while_open;
    later([&] {
        core.progress(0.5);
        // This snapshot shows that the analyze line was already sent before the box closed, and
        // the later equality shows that nothing else follows it.
        lines_while_open = core.lines;
        core.loaded_file(true);
        core.full_time(100.0);
    });
    click("browse-button");

    ASSERT_EQ(chooser.requests.size(), 1u);
    const ui::FileChooserRequest& request = chooser.requests.front();
    EXPECT_FALSE(request.save);
    // The first open of the session offers the name "none", since no file has been loaded yet.
    EXPECT_EQ(request.name, L"none");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, L"Supported Files");
    // The single filter lists the ten accepted extensions, the same set that a drop accepts.
    EXPECT_EQ(request.filters[0].patterns, (std::vector<std::wstring>{L"*.mp3", L"*.ogg", L"*.wav", L"*.m4a", L"*.avi",
                                                                      L"*.wmv", L"*.mkv", L"*.mp4", L"*.rm", L"*.rmvb"}));
    EXPECT_EQ(lines_while_open, std::vector<std::wstring>{L"analyze \"" + input + L"\" 0 0 670"});
    EXPECT_EQ(core.lines, lines_while_open);
    EXPECT_EQ(attribute("input_file", "file"), input);
    // The label shows only the file name, while the `file` attribute keeps the full path for later
    // commands.
    EXPECT_EQ(by_id("input_file").inner_text(), L"in put.mp3");
    EXPECT_TRUE(app.boxes.empty());

    // The next open starts at the loaded file.
    click("browse-button");
    EXPECT_EQ(chooser.requests.back().name, input);
}

TEST_F(MainViewCommandsTest, AnAnalysisThatFailsOrIsSkippedResetsTheEngineAndKeepsTheFileShown)
{
    load(input, 100.0);
    const std::wstring second = (folder / "second.mp3").wstring();

    chooser.answers.push_back(ui::ChosenFile{second, 1});
    // Ending the analysis with a failure sends "reset" after the analyze line.
    later([&] { core.loaded_file(false); });
    click("browse-button");
    EXPECT_EQ(core.lines, (std::vector<std::wstring>{L"analyze \"" + second + L"\" 0 0 670", L"reset"}));

    core.lines.clear();
    chooser.answers.push_back(ui::ChosenFile{second, 1});
    later([&] {
        // The load box's cancel button acts as Skip; clicking it also sends "reset".
        const html::element skip = box_element(L"cancel-button");
        ASSERT_TRUE(skip);
        skip.send_event(html::button_click, 0, skip);
    });
    click("browse-button");
    EXPECT_EQ(core.lines, (std::vector<std::wstring>{L"analyze \"" + second + L"\" 0 0 670", L"reset"}));

    // Play still acts on the first file.
    core.lines.clear();
    // Both the failed and the skipped analysis left `input_file` pointing at the first file, so
    // Play still names it and starts at 0.
    click("play-button");
    EXPECT_EQ(core.lines, std::vector<std::wstring>{L"play \"" + input + L"\" trim 0.000000"});
    EXPECT_EQ(attribute("input_file", "file"), input);
}

TEST_F(MainViewCommandsTest, NoLoadBoxWaitsForAnAnalysisTheControllerRefused)
{
    // The recording controller refuses every line, so the analysis never starts and the view must
    // not open a box that waits for its end.
    core.answer = [](const std::wstring&) { return false; };
    chooser.answers.push_back(ui::ChosenFile{input, 1});
    bool ticked = false;
    // Were a box waiting, this would end it with a failure, which sends "reset".
    later([&] {
        ticked = true;
        core.loaded_file(false);
    });
    click("browse-button");
    // run_until confirms that the callback actually ran; a failure notice without a waiting box
    // must add nothing after the analyze line.
    EXPECT_TRUE(run_until([&] { return ticked; })) << "the timer did not tick";
    EXPECT_EQ(core.lines, std::vector<std::wstring>{L"analyze \"" + input + L"\" 0 0 670"});
}

TEST_F(MainViewCommandsTest, PauseKeepsThePositionAndStopReturnsToTheStart)
{
    load(input, 100.0);
    core.read_time(12.345);
    // Pause sends "reset" but keeps the read time, so the next Play resumes with trim 12.345000.
    click("pause-button");
    click("play-button");
    // Stop also sends "reset" and moves the slider back to 0, so the next Play starts at trim
    // 0.000000, while the read-time label still shows the last reported time.
    click("stop-button");
    click("play-button");
    EXPECT_EQ(core.lines, (std::vector<std::wstring>{L"reset", L"play \"" + input + L"\" trim 12.345000", L"reset",
                                                      L"play \"" + input + L"\" trim 0.000000"}));
    EXPECT_EQ(attribute("slider0", "current_time"), L"0");
    EXPECT_EQ(by_id("read-time-label").inner_text(), L"00:00:12.345");
}

TEST_F(MainViewCommandsTest, MovingThePlayPositionSeeks)
{
    load(input, 100.0);
    // Slider times are in milliseconds: 42500 becomes a seek at 42.500000 seconds and the label
    // 00:00:42.500.
    by_id("slider0").set_attribute("current_time", L"42500");
    change("slider0", reason_position_changed);
    EXPECT_EQ(core.lines, std::vector<std::wstring>{L"seek \"" + input + L"\" trim 42.500000"});
    EXPECT_EQ(by_id("read-time-label").inner_text(), L"00:00:42.500");
}

TEST_F(MainViewCommandsTest, PreviewPlaysTheSelectionWithFadesAndVolume)
{
    load(input, 100.0);
    // The first preview uses the defaults for a 100-second file: trim start 23.607 s and length
    // 38.193 s (61.800 − 23.607), with fades of 1 second. No volume option is given, which leaves
    // the two blanks after "play".
    click("preview-button");
    by_id("fade-in").set_value(html::value::from_int(0));
    by_id("fade-out").set_value(html::value::from_int(0));
    by_id("volume-adjuster").set_value(html::value::from_float(1.5));
    // With both fades at 0 the fade part is left empty, ending the line in a blank, and a volume
    // of 1.5 adds "-v 1.500000".
    click("preview-button");
    EXPECT_EQ(core.lines,
              (std::vector<std::wstring>{
                  L"play  \"" + input + L"\" trim 23.607000 38.193000 fade q 1 38.193000 1",
                  L"play -v 1.500000 \"" + input + L"\" trim 23.607000 38.193000 ",
              }));
}

TEST_F(MainViewCommandsTest, ExportSendsTheEditInTheExportBoxAndShowsTheNewFile)
{
    load(input, 100.0);
    const std::wstring output = (folder / "ring tone.mp3").wstring();
    // Filter 2 is the MP3 filter; the name has a blank, so the quoting of the output path is
    // checked as well.
    chooser.answers.push_back(ui::ChosenFile{output, 2});
    later([&] {
        core.progress(0.25);
        core.converted_file(true);
    });
    click("go-button");

    ASSERT_EQ(chooser.requests.size(), 1u);
    const ui::FileChooserRequest& request = chooser.requests.back();
    EXPECT_TRUE(request.save);
    // With default settings the save chooser starts on filter 1 with no folder and no name.
    EXPECT_EQ(request.filter_index, 1);
    EXPECT_EQ(request.folder, L"");
    EXPECT_EQ(request.name, L"");
    ASSERT_EQ(request.filters.size(), 4u);
    EXPECT_EQ(request.filters[1].name, L"MP3 Files");
    EXPECT_EQ(request.filters[1].patterns, std::vector<std::wstring>{L"*.mp3"});

    // The edit line carries the MP3 options after the input, then the quoted output and the same
    // trim and fades as a preview.
    EXPECT_EQ(core.lines, std::vector<std::wstring>{L"edit  \"" + input + L"\" -c 2 -C -4.200000 \"" + output +
                                                    L"\" trim 23.607000 38.193000 fade q 1 38.193000 1"});
    // A successful export asks the desktop to show the new file by its file URI.
    EXPECT_EQ(desktop.shown, std::vector<std::vector<std::string>>{{shell::file_uri(output)}});
    // The chosen filter and the output's folder are stored as the defaults for the next export.
    EXPECT_EQ(main_settings::instance().default_index, 2);
    EXPECT_EQ(main_settings::instance().default_dir, folder.path().wstring());
    EXPECT_TRUE(app.boxes.empty());

    // A failed export closes its box and stops the engine.
    core.lines.clear();
    // Filter 3 is chosen this time, but the request below shows the stored defaults from the first
    // export: index 2 and the folder.
    chooser.answers.push_back(ui::ChosenFile{(folder / "second.ogg").wstring(), 3});
    later([&] { core.converted_file(false); });
    click("go-button");
    EXPECT_EQ(chooser.requests.back().filter_index, 2);
    EXPECT_EQ(chooser.requests.back().folder, folder.path().wstring());
    // The failed conversion notice is followed by "reset" as the second line, after the edit.
    ASSERT_EQ(core.lines.size(), 2u);
    EXPECT_EQ(core.lines[1], L"reset");
    // The checks before it left no file of that name behind.
    EXPECT_FALSE(fs::exists(folder / "second.ogg"));
}

TEST_F(MainViewCommandsTest, AnExportCancelledInItsBoxEndsAsTheStopFoundIt)
{
    load(input, 100.0);
    // The output already exists, so each export first asks whether to replace it.
    const std::wstring output = (folder / "old.wav").wstring();
    write_file(output, "old contents");
    struct Case {
        const char* name;
        // The value reported by the conversion notice that arrives after the cancel.
        bool converted;  // the end notice that follows the stop
        std::vector<std::vector<std::string>> shown;
    };
    const Case cases[] = {
        {"stopped: the old file stays", false, {}},
        // The Cancel came while the finished export replaced the old file.
        {"too late to stop", true, {{shell::file_uri(output)}}},
    };
    // Both cases cancel at 95% progress; they differ only in whether the controller then reports
    // the conversion as done.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.lines.clear();
        desktop.shown.clear();
        chooser.answers.push_back(ui::ChosenFile{output, 4});
        later([&] {
            core.progress(0.95);
            const html::element cancel = box_element(L"cancel-button");
            ASSERT_TRUE(cancel);
            cancel.send_event(html::button_click, 0, cancel);
        });
        click("go-button");
        // The cancel closes the box at once and sends "reset" after the edit, before any end
        // notice arrives.
        ASSERT_EQ(core.lines.size(), 2u);
        EXPECT_EQ(core.lines[1], L"reset");
        // Only the question whether to replace the old file was asked.
        EXPECT_EQ(app.boxes.size(), 1u);
        app.boxes.clear();
        EXPECT_TRUE(desktop.shown.empty());

        // The controller's next tick tells how the export ended.
        core.progress(1.0);
        // Only a successful end notice that arrives after the cancel shows the file; a failed one
        // shows nothing.
        core.converted_file(c.converted);
        EXPECT_EQ(desktop.shown, c.shown);
        EXPECT_TRUE(app.boxes.empty());
        // A notice of no export shows nothing.
        core.converted_file(true);
        EXPECT_EQ(desktop.shown, c.shown);
    }
}

TEST_F(MainViewCommandsTest, ExportRefusalsSendNothing)
{
    // Real contents let the test check at the end that neither the input nor the old file was
    // touched.
    write_file(folder / "in put.mp3", "input");
    write_file(folder / "old.wav", "old contents");
    ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
    fs::create_directory(folder / "a");
    fs::create_directory(folder / "folder.wav");
    load(input, 100.0);

    struct refusal {
        std::wstring output;
        std::deque<int> answers;
        answering_app::shown_box box;
    };
    const std::wstring dir = folder.path().wstring();
    // The cases cover a path through "a/.." that resolves to the input, the input with a leading
    // blank that still counts as the same file, an existing file whose replacement is cancelled, a
    // pipe, a folder and a missing parent folder. The write checks report the system's error text.
    const refusal cases[] = {
        {dir + L"/a/../in put.mp3", {}, {L"Output file is the same file as the input file, please check it out!", ui::MB_OK}},
        {L" " + input, {}, {L"Output file is the same file as the input file, please check it out!", ui::MB_OK}},
        {dir + L"/old.wav", {ui::IDCANCEL},
         {L"File: " + dir + L"/old.wav already exists. \n\nDo you want to replace it?", ui::MB_OKCANCEL}},
        {dir + L"/pipe.wav", {}, {L"File: " + dir + L"/pipe.wav can not be written.\n\nNot a regular file", ui::MB_OK}},
        {dir + L"/folder.wav", {}, {L"File: " + dir + L"/folder.wav can not be written.\n\nIs a directory", ui::MB_OK}},
        {dir + L"/no folder/x.wav", {},
         {L"File: " + dir + L"/no folder/x.wav can not be written.\n\nNo such file or directory", ui::MB_OK}},
    };
    // Each case queues one chooser answer, clicks Go and expects exactly one box, with the dialog
    // answers the case gives.
    for (const refusal& c : cases) {
        app.boxes.clear();
        app.answers = c.answers;
        chooser.answers.push_back(ui::ChosenFile{c.output, 4});
        click("go-button");
        EXPECT_EQ(app.boxes, std::vector<answering_app::shown_box>{c.box});
    }
    // None of the refusals reached the controller.
    EXPECT_TRUE(core.lines.empty());
    EXPECT_EQ(read_file(folder / "old.wav"), "old contents");
    EXPECT_EQ(read_file(folder / "in put.mp3"), "input");

    // Cancelling the chooser sends nothing either.
    app.boxes.clear();
    // No chooser answer is queued here, so the chooser is cancelled and Go ends without a box or a
    // line.
    click("go-button");
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_TRUE(core.lines.empty());
}

TEST_F(MainViewCommandsTest, NoExportBoxWaitsForAnEditTheControllerRefused)
{
    load(input, 100.0);
    // Every line is refused from here on, so the edit is never started and no export box may wait
    // for its end.
    core.answer = [](const std::wstring&) { return false; };
    chooser.answers.push_back(ui::ChosenFile{(folder / "out.wav").wstring(), 4});
    bool ticked = false;
    later([&] {
        ticked = true;
        core.converted_file(false);
    });
    click("go-button");
    EXPECT_TRUE(run_until([&] { return ticked; })) << "the timer did not tick";
    ASSERT_EQ(core.lines.size(), 1u);
    // Only the edit line was sent; a failure notice with no box waiting adds no "reset".
    EXPECT_EQ(core.lines[0].substr(0, 5), L"edit ");
}

TEST_F(MainViewCommandsTest, ANameTypedWithoutExtensionGetsTheChosenFiltersOne)
{
    load(input, 100.0);
    // Only edit lines are refused, so no export box waits; other lines are still accepted.
    core.answer = [](const std::wstring& line) { return line.rfind(L"edit", 0) != 0; };
    // Each filter adds its own extension and options to the bare name "song": 1 gives .m4r with -C
    // 200, 2 gives .mp3, 3 gives .ogg and 4 gives .wav with no options.
    const std::pair<int, std::wstring> cases[] = {
        {1, L"-C 200.000000 \"" + (folder / "song.m4r").wstring() + L"\""},
        {2, L"-c 2 -C -4.200000 \"" + (folder / "song.mp3").wstring() + L"\""},
        {3, L"-c 2 -C 5.000000 \"" + (folder / "song.ogg").wstring() + L"\""},
        {4, L"\"" + (folder / "song.wav").wstring() + L"\""},
    };
    for (const auto& [filter, options] : cases) {
        core.lines.clear();
        chooser.answers.push_back(ui::ChosenFile{(folder / "song").wstring(), filter});
        click("go-button");
        ASSERT_EQ(core.lines.size(), 1u);
        EXPECT_NE(core.lines[0].find(L"\" " + options + L" trim "), std::wstring::npos) << filter;
        // Each choice of filter is stored as the default index for the next export.
        EXPECT_EQ(main_settings::instance().default_index, filter);
    }
}

TEST_F(MainViewCommandsTest, DropsAnalyseTheirFirstMediaFile)
{
    // Refusing every line keeps each drop's analysis from opening a load box that would wait for
    // its end.
    core.answer = [](const std::wstring&) { return false; };  // no box for these analyses
    const auto drop = [this](std::vector<std::wstring> paths) {
        core.lines.clear();
        // The dropped paths reach the view through the message's WPARAM as a pointer to the
        // vector; the analysis is posted, so run_posted must run before the lines are read.
        view.SendMessage(ui::WM_DROPFILES, reinterpret_cast<ui::WPARAM>(&paths));
        run_posted();
        return core.lines;
    };
    for (const char* name : {"a.mp3", "b.ogg", "c.wav", "d.m4a", "e.avi", "f.wmv", "g.mkv", "h.mp4", "i.rm", "j.RMVB"}) {
        write_file(folder / name, "x");
        const std::wstring path = (folder / name).wstring();
        EXPECT_EQ(drop({path}), std::vector<std::wstring>{L"analyze \"" + path + L"\" 0 0 670"}) << name;
    }
    write_file(folder / "notes.txt", "x");
    EXPECT_TRUE(drop({(folder / "notes.txt").wstring()}).empty());

    const fs::path music = folder / "music";
    fs::create_directories(music / "b");
    write_file(music / "b" / "z.MP4", "x");
    write_file(music / "c.mp3", "x");
    fs::create_directory_symlink(music, music / "a loop");
    // The text file is skipped and the folder is walked in name order: "b" sorts before "c.mp3",
    // and the "a loop" link is not followed. Its z.MP4 is therefore the first media file, and only
    // it is analysed, not the later a.mp3.
    EXPECT_EQ(drop({(folder / "notes.txt").wstring(), music.wstring(), (folder / "a.mp3").wstring()}),
              std::vector<std::wstring>{L"analyze \"" + (music / "b" / "z.MP4").wstring() + L"\" 0 0 670"});
    // A drop also gives the keyboard focus to the view.
    EXPECT_TRUE(view.HasFocus());
}

}  // namespace
