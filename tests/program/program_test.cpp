// cut end to end: the real program on a private display with the openbox window manager, a
// private data folder, runtime folder and home, driven by xdotool as a user would.

#include "support/child_process.h"
#include "support/complaints/gtk_complaints.h"
#include "support/log_entries.h"
#include "support/preload.h"
#include "support/process.h"
#include "support/settings_file.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "support/without_file_override.h"
#include "support/x_desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One display for the whole run.
class DisplayEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        m_display = std::make_unique<VirtualDisplay>(1920, 1080);
        ASSERT_TRUE(m_display->ready()) << "no Xvfb with openbox";
        // The crash reporter outlives the program that started it; as subreaper the test can
        // still wait for it.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    void TearDown() override { m_display.reset(); }

private:
    std::unique_ptr<VirtualDisplay> m_display;
};

const auto* const environment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

const fs::path artefacts = ARTEFACTS_FOLDER;

// The centre of an element of a page (one of the program's, or a file), as the page layer lays
// it out at the size given after the events given (page_shot's event lines); -1 when hidden.
struct Spot {
    int x = -1, y = -1;
};
Spot centre_of(const std::string& page, int width, int height, const std::string& selector,
               const std::string& events = "")
{
    const TempFolder temp;
    write_file(temp / "events", events + "rect " + selector + "\n");
    const std::string file = page.find('/') == std::string::npos ? std::string(PAGES_FOLDER) + "/" + page : page;
    const std::string output = run_checked({PAGE_SHOT, "--width", std::to_string(width), "--height", std::to_string(height),
                                            "--resources", PAGES_FOLDER, "--events", (temp / "events").string(), file});
    const std::string head = "rect " + selector + " ";
    const std::size_t at = output.rfind(head);
    int x = 0, y = 0, w = 0, h = 0;
    if (at == std::string::npos || !(std::istringstream(output.substr(at + head.size())) >> x >> y >> w >> h))
        return {};
    return {x + w / 2, y + h / 2};
}

// The main window's buttons at its size when it opens.
Spot main_page_spot(const std::string& selector, const std::string& events = "")
{
    return centre_of("DEFAULT.html", 722, 500, selector, events);
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "home");
        fs::create_directories(m_temp / "runtime");
        chmod((m_temp / "runtime").c_str(), 0700);
        setenv("HOME", (m_temp / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_temp / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_temp / "runtime").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // No session bus: nothing may start one behind the test's back.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (m_temp / "no bus").string()).c_str(), 1);
    }

    void TearDown() override
    {
        for (pid_t pid : m_started)
            stop_process(pid);
        // Also the output of the crash reporter that cut started.
        expect_no_gtk_complaints(m_output, "cut or the crash reporter it started");
        if (HasFailure() && fs::exists(m_output))
            std::cout << "cut's output:\n" << read_file(m_output) << "\n";
    }

    // Starts cut with the arguments (and environment settings before them); its process id.
    pid_t start(const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> command = {"env"};
        command.insert(command.end(), environment.begin(), environment.end());
        command.push_back(CUT_PROGRAM);
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_started.push_back(start_process(command, m_output));
        return m_started.back();
    }

    // The main window of the process started last, once the window manager shows it.
    std::string main_window()
    {
        std::string window;
        EXPECT_TRUE(eventually([&] {
            window = find_window({"--all", "--pid", std::to_string(m_started.back()), "--class", "cut"});
            return !window.empty() && window_geometry(window).width > 0;
        }));
        return window;
    }

    // Closes the main window with its close box once it is painted; the program saves and ends.
    void close_main_window(const std::string& window)
    {
        WindowGeometry shown;
        ASSERT_TRUE(eventually([&] { return (shown = window_geometry(window)).width == 722; })) << shown;
        ASSERT_TRUE(wait_until_painted(shown));
        const Spot close_box = main_page_spot("#close_box");
        click_at(shown.x + close_box.x, shown.y + close_box.y);
    }

    // The shown windows of the process started last that carry the program's title: its main
    // window and its message boxes.
    std::vector<std::string> titled_windows()
    {
        std::istringstream found(run_process({"xdotool", "search", "--onlyvisible", "--all", "--pid",
                                              std::to_string(m_started.back()), "--name", "^Veltrano Rud$"})
                                     .output);
        std::vector<std::string> windows;
        for (std::string window; std::getline(found, window);)
            windows.push_back(window);
        return windows;
    }

    // The message box of the process started last, once it is shown; the main window, of the
    // same title, is not taken for it.
    std::string message_box(const std::string& main = "")
    {
        std::string box;
        EXPECT_TRUE(eventually([&] {
            for (const std::string& window : titled_windows()) {
                if (window != main && window_geometry(window).width > 0)
                    return !(box = window).empty();
            }
            return false;
        }));
        return box;
    }

    // Answers the message box of the process started last with Return; false when there was
    // none or it stayed.
    bool answer_message_box(const std::string& main)
    {
        const std::string box = message_box(main);
        if (box.empty() || !activate_window(box))
            return false;
        xdotool({"key", "Return"});
        return eventually([&] {
            const std::vector<std::string> windows = titled_windows();
            return std::find(windows.begin(), windows.end(), box) == windows.end();
        });
    }

    // The exit status of the process started last, or -1 when it did not end within the limit.
    int exit_status() { return exit_status_within(m_started.back()); }

    // Opens the settings box from the options menu of the main window shown at main; the box
    // once it is shown and painted, or an empty geometry.
    WindowGeometry open_settings_box(const WindowGeometry& main)
    {
        const Spot help = main_page_spot("#help-button");
        const Spot settings =
            main_page_spot("#Li4", "click " + std::to_string(help.x) + " " + std::to_string(help.y) + "\n");
        if (settings.x < 0 || !wait_until_painted(main))
            return {};
        const std::string under_menu = screen_pixel(main.x + settings.x, main.y + settings.y);
        click_at(main.x + help.x, main.y + help.y);
        if (!eventually([&] { return screen_pixel(main.x + settings.x, main.y + settings.y) != under_menu; }))
            return {};
        click_at(main.x + settings.x, main.y + settings.y);
        std::string box;
        WindowGeometry shown;
        if (!eventually([&] { return !(box = find_window({"--name", "^Settings$"})).empty(); }) ||
            !eventually([&] { return (shown = window_geometry(box)).width == 420; }) || !wait_until_painted(shown))
            return {};
        return shown;
    }

    // In the settings box shown at box: MP3 files at a constant bit rate, a change from the
    // built-in variable bit rate.
    void choose_constant_bit_rate(const WindowGeometry& box)
    {
        const Spot mp3 = centre_of("SETTINGBOX.html", 420, 420, "option[value=\"2\"]");
        click_at(box.x + mp3.x, box.y + mp3.y);
        // The page with the tab that the program shows for that choice.
        std::string page = read_file(std::string(PAGES_FOLDER) + "/SETTINGBOX.html");
        page.replace(page.find("name=\"m4a-option\" selected"), 26, "name=\"m4a-option\"");
        page.replace(page.find("name=\"mp3-option\""), 17, "name=\"mp3-option\" selected");
        write_file(m_temp / "mp3 tab.html", page);
        const Spot normal = centre_of((m_temp / "mp3 tab.html").string(), 420, 420, "#mode0");
        ASSERT_GE(normal.x, 0);
        click_at(box.x + normal.x, box.y + normal.y);
    }

    std::vector<std::string> log() const { return read_log_entries(m_data / "log.txt"); }

    bool logged(const std::string& line) const
    {
        const std::vector<std::string> entries = log();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const std::string& entry) { return entry.find(line) != std::string::npos; });
    }

    TempFolder m_temp;
    const fs::path m_data = m_temp / "data" / "Rud";
    std::vector<pid_t> m_started;
    // The output of the programs started.
    const fs::path m_output = m_temp / "output.txt";
};

// On the 1920 x 1080 screen, with the main page's metrics, the rounded shape.
const WindowGeometry centred{599, 290, 722, 500, "722x500+0+0"};

WindowGeometry at(int x, int y, int height = 500)
{
    return {x, y, 722, height, "722x" + std::to_string(height) + "+0+0"};
}

TEST_F(ProgramTest, TheMainWindowOpensCentredMovesResizesMaximisesRestoresAndRemembersItsPlace)
{
    start();
    std::string window = main_window();
    ASSERT_FALSE(window.empty());
    const auto is_at = [&](const WindowGeometry& expected) {
        return eventually([&] { return window_geometry(window) == expected; });
    };
    EXPECT_TRUE(is_at(centred)) << window_geometry(window);
    EXPECT_TRUE(wait_until_painted(centred));
    keep_screenshot(artefacts / "cut_main_window.png", centred);
    EXPECT_EQ(screen_pixel(599, 290), "srgb(0,0,0)") << "the round corner shows the screen behind";

    // The caption strip moves the window.
    const WindowGeometry moved = at(699, 390);
    EXPECT_TRUE(drag_until(599 + 300, 290 + 30, 699 + 300, 390 + 30, [&] { return window_geometry(window) == moved; }))
        << window_geometry(window);

    // The bottom row sizes it, in height only and never below 500 pixels.
    EXPECT_TRUE(drag_until(699 + 300, 390 + 499, 699 + 350, 390 + 599,
                           [&] { return window_geometry(window) == at(699, 390, 600); }))
        << window_geometry(window);
    EXPECT_TRUE(drag_until(699 + 300, 390 + 599, 699 + 300, 390 + 300, [&] { return window_geometry(window) == moved; }))
        << window_geometry(window);

    // The maximise button: the work area's height at the frame's width, with square corners
    // (the whole window, so no shape of its own); openbox puts it at the work area's corner.
    const Spot max_box = main_page_spot("#max_box");
    ASSERT_GE(max_box.x, 0);
    click_at(699 + max_box.x, 390 + max_box.y);
    EXPECT_TRUE(is_at({0, 0, 722, 1080, ""})) << window_geometry(window);
    EXPECT_TRUE(eventually([] { return screen_pixel(0, 0) != "srgb(0,0,0)"; })) << "no corner is cut off";
    click_at(max_box.x, max_box.y);
    EXPECT_TRUE(is_at(moved)) << window_geometry(window);

    // The close box ends the program, which keeps the window's place.
    const Spot close_box = main_page_spot("#close_box");
    click_at(699 + close_box.x, 390 + close_box.y);
    EXPECT_EQ(exit_status(), 0);
    const std::string misc = settings_text(m_data / "config" / "misc.cfg");
    EXPECT_NE(misc.find("winx = 699\r\n"), std::string::npos) << misc;
    EXPECT_NE(misc.find("winy = 390\r\n"), std::string::npos) << misc;

    const std::vector<std::string> entries = log();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_TRUE(entries[0].starts_with("Linux Version: ")) << entries[0];
    EXPECT_EQ(entries[1], "Veltrano Rud Version: 1.1.11224 ");
    EXPECT_EQ(entries.back(), "Veltrano Rud: Closed. ");

    // The next start opens where the window was closed.
    start();
    window = main_window();
    EXPECT_TRUE(is_at(moved)) << window_geometry(window);
}

// A settings file as the program writes it: UTF-16LE with a byte-order mark.
std::string settings_file(const std::string& text)
{
    std::string bytes = "\xff\xfe";
    for (const char c : text)
        bytes += {c, '\0'};
    return bytes;
}

TEST_F(ProgramTest, AnUndeclaredOptionEndsTheStartInTheProgramsBoxAndKeepsTheSettingsFiles)
{
    // A running program as the backdrop of the box, and a second one started beside it.
    start();
    ASSERT_FALSE(main_window().empty());
    const std::string profile = read_file(m_data / "config" / "default.cfg");
    const std::string misc = settings_file("winx = 5\r\n");
    write_file(m_data / "config" / "misc.cfg", misc);
    start({"--bogus"});
    const std::string box = message_box();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(run_process({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_started.back())}).output,
              box + "\n")
        << "the box is the only window";
    const WindowGeometry shown = window_geometry(box);
    EXPECT_EQ(shown.width, 450);
    EXPECT_EQ(shown.height, 230);
    EXPECT_TRUE(wait_until_painted(shown));
    keep_screenshot(artefacts / "cut_message_box.png",
                    {shown.x - 150, shown.y - 150, shown.width + 300, shown.height + 300, ""});
    EXPECT_TRUE(logged("Main::InitInstance() - std::exception("));

    ASSERT_TRUE(activate_window(box));
    xdotool({"key", "Return"});
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(m_data / "config" / "misc.cfg"), misc) << "the file is left as it was";
    EXPECT_EQ(read_file(m_data / "config" / "default.cfg"), profile);

    // Beside the first, a second program starts normally.
    std::filesystem::remove(m_data / "config" / "misc.cfg");
    start();
    EXPECT_FALSE(main_window().empty());
}

// A settings file that fails to load is kept aside as "<name>.bad" and logged; the program
// starts with that file's defaults and the other file's values, and its close writes a good
// file in its place.
TEST_F(ProgramTest, ABadSettingsFileIsKeptAsideAndTheProgramStartsWithTheOtherFilesValues)
{
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 37 + 11) % 256);
    const struct {
        const char* name;
        const char* file;
        std::string bytes;  // empty: a sparse file of 100 MB
    } cases[] = {
        {"a word for a number", "misc.cfg", settings_file("winx = 100\r\nwiny = high\r\n")},
        {"a negative number", "default.cfg", settings_file("ogg-quality = -1\r\n")},
        {"binary garbage", "misc.cfg", garbage},
        {"a 100 MB file", "default.cfg", ""},
    };
    const fs::path config = m_data / "config";
    fs::create_directories(config);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(config / "misc.cfg", settings_file("default_dir = /music/kept\r\nwinx = 100\r\nwiny = 200\r\n"));
        write_file(config / "default.cfg", settings_file("ogg-quality = 9\r\n"));
        const fs::path bad = config / c.file;
        if (c.bytes.empty()) {
            write_file(bad, "");
            fs::resize_file(bad, 100 * 1024 * 1024);
        } else {
            write_file(bad, c.bytes);
        }
        const std::string bad_bytes = c.bytes.empty() ? "" : read_file(bad);

        start();
        const std::string window = main_window();
        ASSERT_FALSE(window.empty());
        const fs::path aside = bad.string() + ".bad";
        EXPECT_TRUE(logged("The settings file " + bad.string() + " was not loaded and is kept as " + aside.string() +
                           "; its defaults are used: "));
        if (c.bytes.empty())
            EXPECT_EQ(fs::file_size(aside), 100u * 1024 * 1024);
        else
            EXPECT_EQ(read_file(aside), bad_bytes);
        const bool misc_bad = fs::path(c.file) == "misc.cfg";
        // The window opens where the good misc.cfg puts it.
        EXPECT_TRUE(eventually([&] { return window_geometry(window) == (misc_bad ? centred : at(100, 200)); }))
            << window_geometry(window);

        close_main_window(window);
        EXPECT_EQ(exit_status(), 0);
        const std::string misc = settings_text(config / "misc.cfg");
        const std::string profile = settings_text(config / "default.cfg");
        EXPECT_EQ(misc.find("default_dir = /music/kept\r\n") != std::string::npos, !misc_bad) << misc;
        EXPECT_NE(misc.find("winy = "), std::string::npos) << misc;
        EXPECT_NE(profile.find(misc_bad ? "ogg-quality = 9\r\n" : "ogg-quality = 5\r\n"), std::string::npos) << profile;
        fs::remove(aside);
    }
}

// A damaged settings file that cannot be kept aside (an older "<name>.bad" folder holds its
// place) keeps the user's text: the program starts with that file's defaults, and its save
// leaves the file byte for byte and says so in the log, while the other file is saved.
TEST_F(ProgramTest, ADamagedSettingsFileThatCannotBeKeptAsideIsNeverSavedOver)
{
    const fs::path config = m_data / "config";
    // Damaged in either file: "winy" takes no word.
    const std::string damaged_bytes = settings_file("winy = high\r\nogg-quality = 9\r\n");
    for (const char* name : {"misc.cfg", "default.cfg"}) {
        SCOPED_TRACE(name);
        fs::remove_all(config);
        fs::create_directories(config / (std::string(name) + ".bad") / "older");
        const fs::path damaged = config / name;
        write_file(damaged, damaged_bytes);

        start();
        const std::string window = main_window();
        ASSERT_FALSE(window.empty());
        EXPECT_TRUE(logged("The settings file " + damaged.string() + " was not loaded and could not be kept aside ("));
        close_main_window(window);
        EXPECT_EQ(exit_status(), 0);
        EXPECT_EQ(read_file(damaged), damaged_bytes);
        EXPECT_TRUE(logged("The settings file " + damaged.string() + " is not saved: "));
        const bool misc_damaged = fs::path(name) == "misc.cfg";
        const std::string other = settings_text(config / (misc_damaged ? "default.cfg" : "misc.cfg"));
        EXPECT_NE(other.find(misc_damaged ? "m4a-chn = 2\r\n" : "winx = "), std::string::npos) << other;
    }
}

// A close whose save fails says so in a box, and the log gives the reason.
TEST_F(ProgramTest, ASaveThatFailsAtTheCloseIsLoggedWithItsReasonAndShown)
{
    start();
    const std::string window = main_window();
    ASSERT_FALSE(window.empty());
    const fs::path misc = m_data / "config" / "misc.cfg";
    fs::create_directories(misc / "in the way");
    close_main_window(window);
    // The main window, of the same title, goes before the settings are saved.
    const std::string pid = std::to_string(m_started.back());
    ASSERT_TRUE(eventually([&] { return find_window({"--all", "--pid", pid, "--name", "^Veltrano Rud$"}) != window; }));

    const std::string box = message_box();
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(logged("can not write " + misc.string() + "."));
    EXPECT_FALSE(logged("Unknown exception"));
    EXPECT_TRUE(wait_until_painted(window_geometry(box)));
    keep_screenshot(artefacts / "cut_settings_not_saved.png", window_geometry(box));
    ASSERT_TRUE(activate_window(box));
    xdotool({"key", "Return"});
    EXPECT_EQ(exit_status(), 0);
    EXPECT_TRUE(fs::is_directory(misc));
}

TEST_F(ProgramTest, TheSettingsBoxOpensFromTheOptionsMenuAndItsOkKeepsTheChange)
{
    start();
    const std::string window = main_window();
    ASSERT_TRUE(eventually([&] { return window_geometry(window) == centred; }));
    const WindowGeometry shown = open_settings_box(centred);
    ASSERT_EQ(shown.width, 420);
    EXPECT_EQ(shown.height, 420);
    keep_screenshot(artefacts / "cut_settings_box.png", shown);

    choose_constant_bit_rate(shown);
    const Spot ok = centre_of("SETTINGBOX.html", 420, 420, "#ok-button");
    click_at(shown.x + ok.x, shown.y + ok.y);
    EXPECT_TRUE(eventually([&] { return find_window({"--name", "^Settings$"}).empty(); }));

    const Spot close_box = main_page_spot("#close_box");
    click_at(centred.x + close_box.x, centred.y + close_box.y);
    EXPECT_EQ(exit_status(), 0);
    EXPECT_NE(settings_text(m_data / "config" / "default.cfg").find("mp3-vbr = 0\r\n"), std::string::npos);
}

// OK and Apply save at once, a change if there is one and the main window's place as it is
// then: after a crash, or a stop by a signal, which saves nothing, the window opens where the
// user had it.
TEST_F(ProgramTest, TheSettingsBoxsOkAndApplySaveTheMainWindowsPresentPlace)
{
    const fs::path config = m_data / "config";
    const struct {
        const char* button;
        bool change;
    } cases[] = {{"#ok-button", true}, {"#apply-button", true}, {"#ok-button", false}};
    for (const auto& [button, change] : cases) {
        SCOPED_TRACE(std::string(button) + (change ? " after a change" : " without a change"));
        // A first start: the store holds no place of its own.
        fs::remove_all(config);
        const pid_t program = start();
        const std::string window = main_window();
        ASSERT_TRUE(eventually([&] { return window_geometry(window) == centred; })) << window_geometry(window);
        ASSERT_TRUE(wait_until_painted(centred));
        const WindowGeometry moved = at(699, 390);
        ASSERT_TRUE(drag_until(599 + 300, 290 + 30, 699 + 300, 390 + 30, [&] { return window_geometry(window) == moved; }))
            << window_geometry(window);

        const WindowGeometry box = open_settings_box(moved);
        ASSERT_EQ(box.width, 420);
        if (change)
            choose_constant_bit_rate(box);
        const Spot spot = centre_of("SETTINGBOX.html", 420, 420, button);
        click_at(box.x + spot.x, box.y + spot.y);
        // A first start writes no "misc.cfg" of its own: only the save does.
        ASSERT_TRUE(eventually([&] {
            return fs::exists(config / "misc.cfg") &&
                   settings_text(config / "default.cfg").find(change ? "mp3-vbr = 0\r\n" : "mp3-vbr = 1\r\n") != std::string::npos;
        }));
        kill(program, SIGTERM);
        EXPECT_EQ(exit_status(), 128 + SIGTERM);
        const std::string misc = settings_text(config / "misc.cfg");
        EXPECT_NE(misc.find("winx = 699\r\nwiny = 390\r\n"), std::string::npos) << misc;
    }
}

// A settings folder that takes no new file, though its files could be written: Apply, OK
// (with nothing changed since) and the close each say so and name the folder; nothing is
// written.
TEST_F(ProgramTest, ASettingsFolderThatCannotBeWrittenIsNamedOnApplyOkAndTheClose)
{
    const fs::path config = m_data / "config";
    fs::create_directories(config);
    const std::string misc = settings_file("winx = 100\r\nwiny = 200\r\n");
    const std::string profile = settings_file("ogg-quality = 9\r\n");
    write_file(config / "misc.cfg", misc);
    write_file(config / "default.cfg", profile);
    chmod(config.c_str(), 0555);
    // Root may write anything: the program then runs without that power, as a user would.
    std::vector<std::string> command = without_file_override_command();
    command.push_back(CUT_PROGRAM);
    m_started.push_back(start_process(command));
    const std::string window = main_window();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(eventually([&] { return window_geometry(window) == at(100, 200); })) << window_geometry(window);

    const std::string refused = "can not write in the folder " + config.string() + ".";
    const auto times_refused = [&] {
        const std::vector<std::string> entries = log();
        return std::count_if(entries.begin(), entries.end(),
                             [&](const std::string& entry) { return entry.find(refused) != std::string::npos; });
    };
    const WindowGeometry box = open_settings_box(at(100, 200));
    ASSERT_EQ(box.width, 420);
    choose_constant_bit_rate(box);
    for (const char* button : {"#apply-button", "#ok-button"}) {
        SCOPED_TRACE(button);
        const Spot spot = centre_of("SETTINGBOX.html", 420, 420, button);
        click_at(box.x + spot.x, box.y + spot.y);
        EXPECT_TRUE(answer_message_box(window));
    }
    EXPECT_TRUE(eventually([&] { return find_window({"--name", "^Settings$"}).empty(); }));
    EXPECT_EQ(times_refused(), 2);

    close_main_window(window);
    EXPECT_TRUE(answer_message_box(window));
    EXPECT_EQ(exit_status(), 0);
    chmod(config.c_str(), 0755);
    EXPECT_EQ(times_refused(), 3);
    EXPECT_EQ(read_file(config / "misc.cfg"), misc);
    EXPECT_EQ(read_file(config / "default.cfg"), profile);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(config))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"default.cfg", "misc.cfg"})) << "no temporary file stays";
}

TEST_F(ProgramTest, NumbersStayInTheCLocaleForAGermanUser)
{
    const TempFolder locales;
    run_checked({"localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()});
    const fs::path probe = m_temp / "locale probe";
    std::vector<std::string> environment{"LOCPATH=" + locales.path().string(), "LANG=de_DE.UTF-8", "LC_ALL=",
                                         "CUT_LOCALE_PROBE=" + probe.string(),
                                         "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    for (std::string& setting : preload_settings(LOCALE_PROBE))
        environment.push_back(std::move(setting));
    start({}, environment);
    ASSERT_FALSE(main_window().empty());
    ASSERT_TRUE(eventually([&] { return fs::exists(probe) && fs::file_size(probe) > 0; }));
    EXPECT_EQ(read_file(probe), "C\nde_DE.UTF-8\n1.5\n");
}

TEST_F(ProgramTest, ACrashLeavesOneDumpAndOpensTheReporterWithIt)
{
    const pid_t program = start();
    ASSERT_FALSE(main_window().empty());
    kill(program, SIGSEGV);
    EXPECT_EQ(exit_status(), 128 + SIGSEGV);

    std::string reporter;
    ASSERT_TRUE(eventually([&] { return !(reporter = find_window({"--name", "^Veltrano Crash Reporter$"})).empty(); }));
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(m_data)) {
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path());
    }
    ASSERT_EQ(dumps.size(), 1u);
    m_started.push_back(std::stoi(run_checked({"xdotool", "getwindowpid", reporter})));
    std::string arguments = read_file("/proc/" + std::to_string(m_started.back()) + "/cmdline");
    std::replace(arguments.begin(), arguments.end(), '\0', '\n');
    EXPECT_TRUE(arguments.ends_with("\n" + dumps.front().string() + "\n")) << arguments;
    ASSERT_TRUE(activate_window(reporter));
    xdotool({"key", "Escape"});
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(ProgramTest, ACrashWhoseDumpCannotBeWrittenStillOpensTheReporterForTheLog)
{
    // Root may write anything: the program then runs without that power, as a user would.
    std::vector<std::string> command = without_file_override_command();
    command.push_back(CUT_PROGRAM);
    m_started.push_back(start_process(command, m_output));
    const pid_t program = m_started.back();
    ASSERT_FALSE(main_window().empty());
    chmod(m_data.c_str(), 0500);
    kill(program, SIGSEGV);
    EXPECT_EQ(exit_status(), 128 + SIGSEGV);

    std::string reporter;
    const bool opened = eventually([&] { return !(reporter = find_window({"--name", "^Veltrano Crash Reporter$"})).empty(); });
    chmod(m_data.c_str(), 0700);
    ASSERT_TRUE(opened) << "no reporter after a crash without a dump";
    for (const auto& entry : fs::directory_iterator(m_data))
        EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();
    m_started.push_back(std::stoi(run_checked({"xdotool", "getwindowpid", reporter})));
    std::string arguments = read_file("/proc/" + std::to_string(m_started.back()) + "/cmdline");
    std::replace(arguments.begin(), arguments.end(), '\0', '\n');
    const std::string dump = arguments.substr(arguments.rfind('\n', arguments.size() - 2) + 1);
    EXPECT_TRUE(dump.starts_with(m_data.string() + "/") && dump.ends_with(".dmp\n")) << arguments;
    ASSERT_TRUE(activate_window(reporter));
    run_checked({"import", "-window", "root", (artefacts / "reporter_without_dump.png").string()});
    xdotool({"key", "Escape"});
    EXPECT_EQ(exit_status(), 0);
}

// An instance started while another runs continues that one's log, whose lines a crash report
// would send; only a start while none runs begins a new log.
TEST_F(ProgramTest, AnInstanceStartedBesideAnotherContinuesItsLog)
{
    // The first instance's start-up failed on an undeclared option and waits in its box.
    const pid_t first = start({"--bogus"});
    ASSERT_TRUE(eventually([&] { return !find_window({"--all", "--pid", std::to_string(first), "--name", "^Veltrano Rud$"}).empty(); }));
    ASSERT_TRUE(logged("Main::InitInstance() - std::exception("));
    const pid_t second = start();
    ASSERT_FALSE(main_window().empty());
    EXPECT_TRUE(logged("Main::InitInstance() - std::exception(")) << "the second start emptied the log";

    // With the first gone, a third started beside the second keeps the lines too.
    kill(first, SIGTERM);
    EXPECT_EQ(exit_status_within(m_started[0]), 128 + SIGTERM);
    const pid_t third = start();
    ASSERT_FALSE(main_window().empty());
    kill(third, SIGINT);
    EXPECT_EQ(exit_status_within(m_started[2]), 128 + SIGINT);
    kill(second, SIGHUP);
    EXPECT_EQ(exit_status_within(m_started[1]), 128 + SIGHUP);

    const std::string text = read_file(m_data / "log.txt");
    EXPECT_EQ(text.find('\0'), std::string::npos) << "NUL bytes in the log";
    const std::vector<std::string> entries = log();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Veltrano Rud Version: 1.1.11224 "), 3) << text;
    for (const char* line : {"Stopped by signal 15", "Stopped by signal 2", "Stopped by signal 1"})
        EXPECT_EQ(std::count(entries.begin(), entries.end(), line), 1) << line << " in\n" << text;
    EXPECT_TRUE(logged("Main::InitInstance() - std::exception(")) << text;

    // None runs: of two started together, one begins a new log and the other continues it.
    start();
    start();
    for (const pid_t program : {m_started[3], m_started[4]})
        EXPECT_TRUE(eventually([&] { return !find_window({"--all", "--pid", std::to_string(program), "--class", "cut"}).empty(); }));
    const std::vector<std::string> together = log();
    EXPECT_EQ(std::count(together.begin(), together.end(), "Veltrano Rud Version: 1.1.11224 "), 2) << read_file(m_data / "log.txt");
    EXPECT_FALSE(logged("Stopped by signal")) << text;
}

// Whether the process has the file open.
bool has_open(pid_t process, const fs::path& file)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error) == file)
            return true;
    }
    return false;
}

// While another start stalls in its turn at the instance lock (the test holds the turn), a
// start opens its window after a bounded wait, continuing the log; and a stop signal ends a
// start waiting for its turn at once, by the signal.
TEST_F(ProgramTest, AStartWhoseTurnAtTheLockIsHeldStillOpensItsWindowAndAStopEndsItsWait)
{
    const fs::path turn = m_temp / "runtime" / "SNIBBET-FC1A61EB-4C75-44A4-BDB3-FAD8BAFC5938.start.lock";
    const int held = open(turn.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    fs::create_directories(m_data);
    write_file(m_data / "log.txt", "01/02 03:04:05.006  a line of an earlier run\n");

    const auto started = std::chrono::steady_clock::now();
    start();
    EXPECT_FALSE(main_window().empty()) << "no window while another start held the turn";
    std::cout << "window after " << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
              << " s while the turn was held\n";
    EXPECT_TRUE(logged("a line of an earlier run"));
    EXPECT_TRUE(logged("Veltrano Rud Version: 1.1.11224 "));

    const pid_t waiting = start();
    ASSERT_TRUE(eventually([&] { return has_open(waiting, turn); }));
    const auto sent = std::chrono::steady_clock::now();
    kill(waiting, SIGTERM);
    // Well within the wait for the turn, which a start would otherwise end by going on.
    int status = 0;
    const bool ended = eventually([&] { return waitpid(waiting, &status, WNOHANG) == waiting; }, std::chrono::seconds(2));
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(ended) << "a waiting start went on after SIGTERM";
    m_started.back() = -1;
    std::cout << "SIGTERM ended the waiting start after " << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    close(held);
}

TEST_F(ProgramTest, AStopSignalStopsTheEngineAndEndsTheProgramByTheSignalWithoutADump)
{
    std::string profile;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t program = start();
        ASSERT_FALSE(main_window().empty());
        if (profile.empty())
            profile = read_file(m_data / "config" / "default.cfg");
        kill(program, number);
        EXPECT_EQ(exit_status(), 128 + number);
        EXPECT_TRUE(logged("Stopped by signal " + std::to_string(number)));
        EXPECT_FALSE(logged("Closed"));
    }
    for (const auto& entry : fs::directory_iterator(m_data))
        EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();
    // Only a close saves the settings.
    EXPECT_EQ(read_file(m_data / "config" / "default.cfg"), profile);

    // Also while the box of a failed start waits for the user.
    start({"--bogus"});
    const std::string failed = std::to_string(m_started.back());
    ASSERT_TRUE(eventually([&] { return !find_window({"--all", "--pid", failed, "--name", "^Veltrano Rud$"}).empty(); }));
    kill(m_started.back(), SIGTERM);
    EXPECT_EQ(exit_status(), 128 + SIGTERM);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoLogsTheFailureAndTouchesNoSettings)
{
    const ProcessResult result = run_process({"env", "-u", "DISPLAY", CUT_PROGRAM}, {.capture_errors = true});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("cannot open the display"), std::string::npos) << result.output;
    EXPECT_TRUE(logged("Main::InitInstance() - std::exception( cannot open the display )"));
    EXPECT_TRUE(fs::is_empty(m_data / "config"));
}

}  // namespace

// xwininfo's map state of the window: "IsViewable" while it shows, "IsUnMapped" while minimised.
std::string map_state(const std::string& window)
{
    const std::string info = run_process({"xwininfo", "-id", window}).output;
    const std::size_t at = info.find("Map State: ");
    return at == std::string::npos ? "" : info.substr(at + 11, info.find('\n', at) - at - 11);
}

TEST_F(ProgramTest, SpaceAfterAWindowButtonActsOnThePageNeverRepeatsTheButton)
{
    start();
    const std::string window = main_window();
    ASSERT_TRUE(eventually([&] { return window_geometry(window) == centred; }));
    ASSERT_TRUE(wait_until_painted(centred));
    const Spot start_field = main_page_spot("#start_time");
    const Spot set_beg = main_page_spot("#set_beg");
    const Spot min_box = main_page_spot("#min_box");
    const Spot max_box = main_page_spot("#max_box");
    // The focus in the page: on the start field.
    click_at(centred.x + start_field.x, centred.y + start_field.y);

    // Minimise, bring the window back, press Space.
    click_at(centred.x + min_box.x, centred.y + min_box.y);
    ASSERT_TRUE(eventually([&] { return map_state(window) == "IsUnMapped"; })) << map_state(window);
    ASSERT_TRUE(activate_window(window));
    ASSERT_TRUE(eventually([&] { return map_state(window) == "IsViewable"; }));
    ASSERT_TRUE(wait_until_painted(centred));
    // Maximise and restore with the button, press Space again.
    xdotool({"key", "space"});
    click_at(centred.x + max_box.x, centred.y + max_box.y);
    ASSERT_TRUE(eventually([&] { return window_geometry(window).height > 500; })) << window_geometry(window);
    click_at(max_box.x, max_box.y);
    ASSERT_TRUE(eventually([&] { return window_geometry(window) == centred; })) << window_geometry(window);
    ASSERT_TRUE(wait_until_painted(centred));
    // Pixels about the top line of the ring that the set-start button shows when focused.
    const auto ring = [&] {
        std::string pixels;
        for (int y = centred.y + set_beg.y - 12; y <= centred.y + set_beg.y - 10; ++y)
            pixels += screen_pixel(centred.x + set_beg.x, y) + screen_pixel(centred.x + set_beg.x + 1, y);
        return pixels;
    };
    const std::string unfocused = ring();
    xdotool({"key", "space"});
    // Tab, after the Spaces, moves the focus from the start field on to the set-start button:
    // once its ring shows, both Spaces have been handled, by the page.
    xdotool({"key", "Tab"});
    EXPECT_TRUE(eventually([&] { return ring() != unfocused; }))
        << "the focus came back to the start field, and Tab moved it on";
    EXPECT_EQ(map_state(window), "IsViewable");
    EXPECT_EQ(window_geometry(window), centred);
    keep_screenshot(artefacts / "cut_focus_after_window_buttons.png", centred);
}
