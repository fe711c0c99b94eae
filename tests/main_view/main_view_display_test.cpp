// The main view on the real main page: binding, event dispatch and every display, driven by
// the recording controller's callbacks.
#include "main_view_fixture.h"

#include "app/behaviors/page_behaviors.h"
#include "platform/ui/window_messages.h"
#include "base/log.h"
#include "support/log_entries.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <stdexcept>

namespace {

// This test builds its own frame and view instead of using the fixture, so it can call
// bind_controller directly.
TEST(MainViewBindTest, ResetComesFirstThenTheEightRegistrationsInOrder)
{
    answering_app app;
    ui::Frame frame;
    CMainView view;
    recording_core core;
    std::vector<std::string> registered_before_reset;
    // The answer callback copies the registrations made when the first line arrives; an empty copy
    // shows that "reset" is sent before any callback is registered.
    core.answer = [&](const std::wstring&) {
        registered_before_reset = core.registrations;
        return true;
    };
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 722, 500}));
    ASSERT_TRUE(view.CreateChild(frame));

    // A null controller is refused.
    EXPECT_FALSE(view.bind_controller(nullptr));
    EXPECT_TRUE(view.bind_controller(&core));
    EXPECT_EQ(core.lines, std::vector<std::wstring>{L"reset"});
    EXPECT_TRUE(registered_before_reset.empty());
    EXPECT_EQ(core.registrations, (std::vector<std::string>{"waveform", "tell_user", "full_time", "read_time",
                                                             "loaded_file", "progress", "converted_file", "status"}));
    EXPECT_TRUE(app.boxes.empty());
    frame.DestroyWindow();
}

TEST(MainViewBindTest, AFailureWhileBindingIsShownAndTheBindingGoesOn)
{
    answering_app app;
    ui::Frame frame;
    CMainView view;
    recording_core core;
    // Every line throws, so the first line, "reset", fails.
    core.answer = [](const std::wstring&) -> bool { throw std::runtime_error("engine missing"); };
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 722, 500}));
    ASSERT_TRUE(view.CreateChild(frame));

    // The failure is reported in a generic box, bind_controller still returns true and no callback
    // gets registered.
    EXPECT_TRUE(view.bind_controller(&core));
    EXPECT_EQ(app.boxes, (std::vector<answering_app::shown_box>{{L"Something went wrong!", ui::MB_OK}}));
    EXPECT_TRUE(core.registrations.empty());
    frame.DestroyWindow();
}

struct duration_case {
    // All times other than seconds and full_text are in milliseconds.
    double seconds;
    const wchar_t* full_text;
    int full, start, end, length_max;
};

TEST_F(MainViewTest, DurationSetsTheSelectionLimitsAndEnablesTheSlider)
{
    EXPECT_TRUE(by_id("slider0").has_state(html::state_disabled));
    // In both cases the default selection lies at the same fractions of the duration: 23607 and
    // 61800 of 100000, and 826 and 2163 of 3500. The largest length is duration minus start, for
    // example 100000 − 23607 = 76393.
    const duration_case cases[] = {
        {100.0, L"00:01:40.000", 100000, 23607, 61800, 76393},
        {3.5, L"00:00:03.500", 3500, 826, 2163, 2674},
    };
    for (const duration_case& c : cases) {
        // A read time set before the duration shows that a new duration puts the play position
        // back to zero.
        core.read_time(1.0);
        core.full_time(c.seconds);
        run_posted();
        const auto number = [](int value) { return std::to_wstring(value); };
        EXPECT_EQ(by_id("full-time-label").inner_text(), c.full_text);
        EXPECT_EQ(by_id("read-time-label").inner_text(), L"00:00:00.000");
        EXPECT_EQ(attribute("start_time", "time"), number(c.start));
        EXPECT_EQ(attribute("start_time", "time_min"), L"0");
        // The limits keep the selection at least 1 ms long: start stays below end, and end stays
        // above start.
        EXPECT_EQ(attribute("start_time", "time_max"), number(c.end - 1));
        EXPECT_EQ(attribute("end_time", "time"), number(c.end));
        EXPECT_EQ(attribute("end_time", "time_min"), number(c.start + 1));
        EXPECT_EQ(attribute("end_time", "time_max"), number(c.full));
        EXPECT_EQ(attribute("length_time", "time"), number(c.end - c.start));
        EXPECT_EQ(attribute("length_time", "time_min"), L"1");
        EXPECT_EQ(attribute("length_time", "time_max"), number(c.length_max));
        EXPECT_EQ(attribute("slider0", "current_time"), L"0");
        EXPECT_EQ(attribute("slider0", "start_time"), number(c.start));
        EXPECT_EQ(attribute("slider0", "end_time"), number(c.end));
        EXPECT_EQ(attribute("slider0", "full_time"), number(c.full));
        EXPECT_FALSE(by_id("slider0").has_state(html::state_disabled));
    }
    // Setting the duration only updates the display and sends nothing to the controller.
    EXPECT_TRUE(core.lines.empty());
}

TEST_F(MainViewTest, SetButtonsAndTheLengthFieldMoveTheSelection)
{
    core.full_time(100.0);
    by_id("slider0").set_attribute("current_time", L"30000");
    // Set Beginning takes the slider position: start 30000 and end 61800 give a length of 31800
    // and a smallest end of 30001.
    click("set_beg");
    EXPECT_EQ(attribute("start_time", "time"), L"30000");
    EXPECT_EQ(attribute("end_time", "time_min"), L"30001");
    EXPECT_EQ(attribute("length_time", "time"), L"31800");
    EXPECT_EQ(attribute("length_time", "time_max"), L"69999");
    EXPECT_EQ(attribute("slider0", "start_time"), L"30000");

    by_id("slider0").set_attribute("current_time", L"70000");
    // Set End takes the slider position: end 70000 gives a start limit of 69999 and a length of
    // 40000.
    click("set_end");
    EXPECT_EQ(attribute("start_time", "time_max"), L"69999");
    EXPECT_EQ(attribute("end_time", "time"), L"70000");
    EXPECT_EQ(attribute("length_time", "time"), L"40000");
    EXPECT_EQ(attribute("slider0", "end_time"), L"70000");

    // A start at the end moves the end to the end of the file.
    by_id("slider0").set_attribute("current_time", L"80000");
    click("set_beg");
    EXPECT_EQ(attribute("start_time", "time"), L"80000");
    EXPECT_EQ(attribute("end_time", "time"), L"100000");
    EXPECT_EQ(attribute("length_time", "time"), L"20000");

    // Typing a start and then a length moves the end: 23607 + 10000 = 33607, which caps the start
    // at 33606.
    by_id("start_time").set_attribute("time", L"23607");
    change("start_time", reason_time_changed);
    by_id("length_time").set_attribute("time", L"10000");
    change("length_time", reason_time_changed);
    EXPECT_EQ(attribute("end_time", "time"), L"33607");
    EXPECT_EQ(attribute("start_time", "time_max"), L"33606");
    EXPECT_EQ(attribute("slider0", "end_time"), L"33607");

    by_id("slider0").set_attribute("start_time", L"1000");
    by_id("slider0").set_attribute("end_time", L"2000");
    // Dragging the slider's selection markers sends its start and end back to the time fields.
    change("slider0", reason_time_changed);
    EXPECT_EQ(attribute("start_time", "time"), L"1000");
    EXPECT_EQ(attribute("end_time", "time"), L"2000");
    EXPECT_EQ(attribute("length_time", "time"), L"1000");
    EXPECT_TRUE(core.lines.empty());
}

TEST_F(MainViewTest, PlayPositionShowsItsTimeAndMovesTheMarker)
{
    core.full_time(100.0);
    // Times are cut, not rounded: 12.3456 seconds shows as 12.345 and puts the marker at 12345 ms.
    core.read_time(12.3456);
    run_posted();
    EXPECT_EQ(by_id("read-time-label").inner_text(), L"00:00:12.345");
    EXPECT_EQ(attribute("slider0", "current_time"), L"12345");
}

TEST_F(MainViewTest, StateSwapsThePlayAndPauseButtons)
{
    const auto shown = [this] {
        return std::make_pair(by_id("play-button").style_attribute("display").value_or(L""),
                              by_id("pause-button").style_attribute("display").value_or(L""));
    };
    // Status 0 and 1 show Play and hide Pause, and status 2 does the reverse.
    core.status(0);
    EXPECT_EQ(shown(), std::make_pair(std::wstring(L"block"), std::wstring(L"none")));
    core.status(2);
    EXPECT_EQ(shown(), std::make_pair(std::wstring(L"none"), std::wstring(L"block")));
    // The same state again changes nothing.
    by_id("play-button").set_style_attribute("display", L"inline");
    core.status(2);
    EXPECT_EQ(by_id("play-button").style_attribute("display"), std::optional<std::wstring>(L"inline"));
    core.status(1);
    EXPECT_EQ(shown(), std::make_pair(std::wstring(L"block"), std::wstring(L"none")));
}

TEST_F(MainViewTest, MessagesForTheUserAskWithOneOrTwoButtons)
{
    // The queued answers are used in order: IDOK gives true for the first message and IDCANCEL
    // gives false for the second. The flag chooses between one and two buttons.
    app.answers = {ui::IDOK, ui::IDCANCEL};
    EXPECT_TRUE(core.tell_user(L"Can not open the file.", false));
    EXPECT_FALSE(core.tell_user(L"Go on?", true));
    EXPECT_EQ(app.boxes, (std::vector<answering_app::shown_box>{{L"Can not open the file.", ui::MB_OK},
                                                                {L"Go on?", ui::MB_OKCANCEL}}));
}

TEST_F(MainViewTest, EventsOutsideTheTablesAreLeftAlone)
{
    core.full_time(100.0);
    run_posted();
    // Calls on_event directly so the test can check whether the view claims each event.
    const auto send = [this](unsigned code, const html::element& target, const html::element& source, unsigned reason) {
        html::behavior_params params{code, target, source, reason};
        return view.on_event(source, params);
    };
    const html::element fade_in = by_id("fade-in");
    EXPECT_FALSE(send(html::button_click, fade_in, fade_in, 0));
    EXPECT_FALSE(send(html::hyperlink_click, by_id("play-button"), by_id("play-button"), 0));

    // A menu item of another menu, and an options item whose text differs by a blank.
    const html::element length_item = view.page().root().select_first("menu.selector_menu li");
    ASSERT_TRUE(length_item);
    EXPECT_FALSE(send(html::menu_item_click, length_item, length_item, 0));
    // The options items are matched by their text, so a trailing blank is enough for "Settings"
    // not to match.
    by_id("Li4").set_inner_text(L"Settings ");
    bool settings_opened = false;
    view.set_settings_box([&] { settings_opened = true; });
    EXPECT_FALSE(send(html::menu_item_click, by_id("Li4"), by_id("help-button"), 0));
    EXPECT_FALSE(settings_opened);

    // A changed value from an element the view does not know is taken and does nothing.
    EXPECT_TRUE(send(html::edit_value_changed, fade_in, fade_in, reason_time_changed));
    EXPECT_TRUE(send(html::edit_value_changed, fade_in, fade_in, reason_position_changed));
    EXPECT_FALSE(send(html::edit_value_changed, by_id("slider0"), by_id("slider0"), 7));
    EXPECT_EQ(attribute("start_time", "time"), L"23607");
    EXPECT_TRUE(core.lines.empty());
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(MainViewTest, OptionsMenuOpensTheSettingsTheLogAndTheHelpPage)
{
    TempFolder data;
    // XDG_DATA_HOME is pointed at a temporary folder, so the log and the help page are looked up
    // under its Rud folder.
    const ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
    const std::filesystem::path folder = data.path() / "Rud";
    std::filesystem::create_directories(folder);
    int settings_opened = 0;
    view.set_settings_box([&] { ++settings_opened; });
    // Li4 opens the settings box, Li1 opens the log file and Li2 opens the help page.
    for (const char* item : {"Li4", "Li1", "Li2"})
        by_id(item).send_event(html::menu_item_click, 0, by_id("help-button"));
    EXPECT_EQ(settings_opened, 1);
    // Without an address of the build, the program's own page, written for the browser.
    const std::string help = *CUT_TEST_SUPPORT_PAGE_ADDRESS ? CUT_TEST_SUPPORT_PAGE_ADDRESS : (folder / "help.html").string();
    EXPECT_EQ(desktop.started, (std::vector<std::vector<std::string>>{
                                   {"xdg-open", (folder / "log.txt").string()},
                                   {"xdg-open", help},
                               }));
    // When no page address is built in, the help page is written into the data folder and opened
    // from there, so its content is checked.
    if (!*CUT_TEST_SUPPORT_PAGE_ADDRESS) {
        EXPECT_NE(read_file(help).find("<title>Veltrano Rud Help</title>"), std::string::npos);
    }
    EXPECT_TRUE(core.lines.empty());
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(MainViewTest, AHelpPageThatCannotBeWrittenIsToldAndNothingOpens)
{
    // This check needs the help page to be written locally, which does not happen when the build
    // defines a page address.
    if (*CUT_TEST_SUPPORT_PAGE_ADDRESS)
        GTEST_SKIP() << "Help opens the web page of the build";
    TempFolder data;
    const ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
    // The Rud folder is not created here, so the help page has nowhere to be written.
    by_id("Li2").send_event(html::menu_item_click, 0, by_id("help-button"));
    const std::wstring folder = (data.path() / "Rud").wstring();
    EXPECT_EQ(app.boxes, (std::vector<answering_app::shown_box>{
                             {L"The help page cannot be written into " + folder + L".", ui::MB_OK}}));
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(MainViewTest, WindowButtonsSendSystemCommandsToTheFrame)
{
    // Each window button sends a system command to the frame: minimize, maximize, restore and
    // close.
    click("min_box");
    EXPECT_TRUE(frame.IsIconic());
    click("max_box");
    EXPECT_TRUE(frame.IsZoomed());
    click("max_box");
    EXPECT_FALSE(frame.IsZoomed());
    click("close_box");
    EXPECT_FALSE(frame.IsWindow());
}

TEST(MainViewUnboundTest, AFailingActionIsLoggedAndShown)
{
    TempFolder folder;
    // The failure log goes to a temporary file so its entries can be read back.
    configure_logging((folder / "log.txt").wstring());
    answering_app app;
    ui::Frame frame;
    CMainView view;
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 722, 500}));
    ASSERT_TRUE(view.CreateChild(frame));
    // With a file set, Play gets past the "nothing loaded" check and tries to send a line with no
    // controller bound.
    view.page().root().find_first("id", L"input_file").set_attribute("file", L"/media/song.mp3");

    // Without a controller the view cannot send Play.
    const html::element play = view.page().root().find_first("id", L"play-button");
    html::behavior_params params{html::button_click, play, play, 0};
    // The call to the empty callback throws; on_event catches it, logs it under its own name,
    // shows the generic box and returns false.
    EXPECT_FALSE(view.on_event(play, params));
    EXPECT_EQ(app.boxes, (std::vector<answering_app::shown_box>{{L"Something went wrong!", ui::MB_OK}}));
    const std::vector<std::string> entries = read_log_entries(folder / "log.txt");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "CMainView::on_event() - std::exception( bad_function_call )"),
              entries.end());
    frame.DestroyWindow();
}

}  // namespace
