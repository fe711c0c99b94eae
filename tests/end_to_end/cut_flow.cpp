#include "cut_flow.h"

#include "support/child_process.h"
#include "support/complaints/gtk_complaints.h"
#include "support/desktop/user_input.h"
#include "support/eventually.h"
#include "support/process.h"

#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

namespace {

constexpr const char* main_title = "Veltrano Rud";
// Differences of anti-aliased text between the window and page_shot stay within this, in each
// colour channel; a different character does not.
constexpr int text_tolerance = 48;

// When the process started (in clock ticks since boot), so that a process id taken over by
// another process is told apart; empty when there is no such process.
std::string start_time(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos)
        return {};
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return field;
}

// Whether the process has ended; a child of the test is reaped.
bool ended(const Started& process)
{
    int status = 0;
    if (waitpid(process.pid, &status, WNOHANG) == process.pid)
        return true;
    return start_time(process.pid) != process.start_time;
}

// Ends a process of the flow: asked first, killed when it does not end.
void end_process(const Started& process)
{
    if (process.pid <= 0 || ended(process))
        return;
    kill(process.pid, SIGTERM);
    if (!eventually([&] { return ended(process); }, std::chrono::seconds(20))) {
        kill(process.pid, SIGKILL);
        eventually([&] { return ended(process); });
    }
}

std::string test_name()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test ? test->name() : "no_test";
}

// The window that has the keyboard focus; 0 when none has.
unsigned long focused_window()
{
    return std::strtoul(run_process({"xdotool", "getwindowfocus"}).output.c_str(), nullptr, 10);
}

// Keeps the whole screen at each failure of a flow, as artefacts/end_to_end/<test>-failed-<n>.png:
// what the screen showed at the moment a step failed. (GoogleTest holds its lock while it
// tells of a failure: the test's name is kept from its start.)
class ScreenAtFailure : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override
    {
        m_test = test.name();
        m_failures = 0;
    }
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        const Picture screen = Picture::screen();
        if (screen.empty())
            return;
        fs::create_directories(ARTEFACTS_FOLDER);
        screen.save(fs::path(ARTEFACTS_FOLDER) / (m_test + "-failed-" + std::to_string(++m_failures) + ".png"));
    }
    std::string m_test = "no_test";
    int m_failures = 0;
};
[[maybe_unused]] const bool screen_at_failure = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ScreenAtFailure);
    return true;
}();

}  // namespace

void CutFlow::SetUp()
{
    // The screenshots of an earlier run of the test go.
    if (fs::exists(ARTEFACTS_FOLDER))
        for (const fs::directory_entry& kept : fs::directory_iterator(ARTEFACTS_FOLDER))
            if (kept.path().filename().string().rfind(test_name() + "-", 0) == 0)
                fs::remove(kept.path());
}

void CutFlow::TearDown()
{
    if (m_cut > 0)
        end_process({m_cut, start_time(m_cut)});
    for (const Started& other : m_others)
        end_process(other);
    // Also the output of the crash reporter that cut started.
    expect_no_gtk_complaints(m_home / "cut.log", "cut or the crash reporter it started");
    if (HasFailure() && fs::exists(m_home / "cut.log"))
        std::cout << "cut's output:\n" << read_file(m_home / "cut.log") << "\n";
}

void CutFlow::start_cut()
{
    const std::size_t from = desktop().windows.size();
    m_cut = start_process({CUT_PROGRAM}, m_home / "cut.log");
    ASSERT_GT(m_cut, 0);
    const std::optional<WindowEvent> window = wait_for_window(main_title, from);
    ASSERT_TRUE(window);
    m_main_window_id = window->window;
    // Shown once its play button is, a picture of the page. The window's place is read again
    // meanwhile: the window manager may still be placing it.
    const PageShotResult first = take_page_shot(main_page(), {"#play-button"});
    const Area button = first.areas.at("#play-button").value_or(Area{});
    const Picture wanted = first.picture.crop(button);
    long apart = 0;
    const bool shown = eventually([&] {
        find_main_window();
        apart = Picture::screen(button.moved(m_main_window.x, m_main_window.y)).differing(wanted, 16);
        return apart == 0;
    });
    if (!shown)
        keep("not shown", Area{0, 0, 1920, 1080});
    ASSERT_TRUE(shown) << "the main window at " << m_main_window.x << "," << m_main_window.y << " does not show its page: "
                       << apart << " pixels differ";
}

void CutFlow::find_main_window()
{
    m_main_window = window_area(m_main_window_id);
}

int CutFlow::close_cut()
{
    click("#close_box");
    return cut_exit_status();
}

int CutFlow::cut_exit_status()
{
    int status = 0;
    if (!eventually([&] { return waitpid(m_cut, &status, WNOHANG) == m_cut; }))
        return -1;
    m_cut = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Area CutFlow::on_screen(const std::string& selector, const std::vector<std::string>& events) const
{
    PageShot shot = main_page();
    shot.events = events;
    const std::optional<Area> found = take_page_shot(shot, {selector}).areas[selector];
    EXPECT_TRUE(found) << selector << " is not shown";
    return found.value_or(Area{}).moved(m_main_window.x, m_main_window.y);
}

Area CutFlow::in_box(const std::string& page, const Area& box, const std::string& selector)
{
    const std::optional<Area> found = take_page_shot({page, box.width, box.height, {}, {}}, {selector}).areas[selector];
    EXPECT_TRUE(found) << selector << " is not shown in " << page;
    return found.value_or(Area{}).moved(box.x, box.y);
}

bool CutFlow::shows(const std::string& selector, const std::vector<PageShot>& looks, const std::optional<Area>& window) const
{
    std::vector<Picture> drawn;
    Area part;
    for (const PageShot& look : looks) {
        const PageShotResult shot = take_page_shot(look, {selector});
        if (drawn.empty())
            part = shot.areas.at(selector).value_or(Area{});
        drawn.push_back(shot.picture);
    }
    EXPECT_GT(part.width, 0) << selector << " is not shown in the first look";
    return shows(part, drawn, window.value_or(m_main_window));
}

bool CutFlow::shows(const Area& part, const std::vector<Picture>& looks, const Area& window) const
{
    rest_pointer();
    std::vector<long> apart;
    const bool shown = eventually([&] {
        const Picture screen = Picture::screen(part.moved(window.x, window.y));
        apart.clear();
        for (const Picture& look : looks)
            apart.push_back(screen.differing(look.crop(part), text_tolerance));
        return std::min_element(apart.begin(), apart.end()) == apart.begin() &&
               std::count(apart.begin(), apart.end(), apart.front()) == 1;
    });
    std::ostringstream differences;
    for (const long pixels : apart)
        differences << " " << pixels;
    EXPECT_TRUE(shown) << "apart from each look by" << differences.str() << " pixels";
    return shown;
}

bool CutFlow::shows_exactly(const Area& part, const Picture& page, int tolerance) const
{
    const Picture wanted = page.crop(part);
    long apart = 0;
    const bool shown = eventually([&] {
        apart = Picture::screen(part.moved(m_main_window.x, m_main_window.y)).differing(wanted, tolerance);
        return apart == 0;
    });
    EXPECT_TRUE(shown) << apart << " pixels differ";
    return shown;
}

void CutFlow::click(const std::string& selector, const std::vector<std::string>& events)
{
    const Area area = on_screen(selector, events);
    click_at(area.centre_x(), area.centre_y());
}

void CutFlow::drag(int from_x, int from_y, int to_x, int to_y)
{
    xdotool({"mousemove", std::to_string(from_x), std::to_string(from_y), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        xdotool({"mousemove", std::to_string(from_x + (to_x - from_x) * step / 4), std::to_string(from_y + (to_y - from_y) * step / 4)});
    xdotool({"mouseup", "1"});
}

void CutFlow::rest_pointer()
{
    xdotool({"mousemove", "5", "1075"});
}

std::optional<WindowEvent> CutFlow::wait_for_window(const std::string& title, std::size_t from, pid_t owner) const
{
    const pid_t pid = owner == 0 ? m_cut : owner;
    return wait_for_mapped(from, "\"" + title + "\"", [&](const WindowEvent& event) {
        return (pid == -1 || event.pid == pid) && event.title == title;
    });
}

bool CutFlow::is_progress_box(const WindowEvent& event) const
{
    return event.pid == m_cut && event.title.ends_with(" %");
}

std::optional<WindowEvent> CutFlow::wait_for_progress_box(std::size_t from) const
{
    return wait_for_mapped(from, "progress box", [&](const WindowEvent& event) { return is_progress_box(event); });
}

std::optional<WindowEvent> CutFlow::wait_for_mapped(std::size_t from, const std::string& what,
                                                    const std::function<bool(const WindowEvent&)>& match) const
{
    const std::optional<WindowEvent> mapped = desktop().windows.wait_for(
        from, [&](const WindowEvent& event) { return event.kind == WindowEvent::mapped && match(event); });
    if (!mapped)
        ADD_FAILURE() << "no window " << what << " was shown; seen:" << seen(from);
    return mapped;
}

std::string CutFlow::seen(std::size_t from)
{
    std::ostringstream told;
    for (const WindowEvent& event : desktop().windows.events(from))
        told << " [" << event.kind << " 0x" << std::hex << event.window << std::dec << " pid " << event.pid << " \"" << event.title
             << "\" " << event.type << "]";
    return told.str();
}

bool CutFlow::wait_until_gone(unsigned long window, std::size_t from, std::chrono::milliseconds bound)
{
    return eventually(
        [&] {
            for (const WindowEvent& event : desktop().windows.events(from))
                if (event.window == window && (event.kind == WindowEvent::unmapped || event.kind == WindowEvent::destroyed))
                    return true;
            return false;
        },
        bound);
}

bool CutFlow::wait_for_focus(unsigned long window)
{
    // The window manager focuses a new window of the program; a child of it may hold the focus.
    return eventually([&] { return focused_window() == window; });
}

bool CutFlow::loaded(const PageShot& look) const
{
    // The slider draws its selection handles in its top rows and the waveform below them.
    const PageShotResult drawn = take_page_shot(look, {"#slider0"});
    const Area slider = drawn.areas.at("#slider0").value_or(Area{});
    const Area handles{slider.x, slider.y, slider.width, 12};
    const Area waveform{slider.x, slider.y + 12, slider.width, slider.height - 12};
    const Picture without_waveform = drawn.picture.crop(waveform);
    const Picture selection = drawn.picture.crop(handles);
    const auto progress_box_shown = [&] {
        return still_shown(0, [&](const WindowEvent& event) { return is_progress_box(event); });
    };
    long waveform_pixels = 0, handles_apart = 0;
    bool box_shown = false, focused = false;
    const bool done = eventually([&] {
        handles_apart = Picture::screen(handles.moved(m_main_window.x, m_main_window.y)).differing(selection, 16);
        waveform_pixels = Picture::screen(waveform.moved(m_main_window.x, m_main_window.y)).differing(without_waveform, 16);
        box_shown = progress_box_shown();
        focused = focused_window() == m_main_window_id;
        return handles_apart == 0 && waveform_pixels > 4L * waveform.width && !box_shown && focused;
    });
    EXPECT_TRUE(done) << "not loaded as the user is owed: the selection's handles " << (handles_apart == 0 ? "shown" : "not shown")
                      << ", " << waveform_pixels << " pixels of waveform drawn, a progress box " << (box_shown ? "shown" : "gone")
                      << ", the main window " << (focused ? "focused" : "not focused");
    return done;
}

bool CutFlow::file_manager_shows(const fs::path& file)
{
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    const bool shown = uri && desktop().bus.wait_for_shown(uri);
    g_free(uri);
    return shown;
}

bool CutFlow::exported(const fs::path& file) const
{
    return file_manager_shows(file) && wait_for_focus(m_main_window_id);
}

bool CutFlow::still_shown(std::size_t from, const std::function<bool(const WindowEvent&)>& match)
{
    // A window that goes may have lost its owner, title and type by the time it is unmapped or
    // destroyed: it is known by its id from its mapping on.
    std::set<unsigned long> shown;
    for (const WindowEvent& event : desktop().windows.events(from)) {
        if (event.kind == WindowEvent::mapped && match(event))
            shown.insert(event.window);
        else if (event.kind == WindowEvent::unmapped || event.kind == WindowEvent::destroyed)
            shown.erase(event.window);
    }
    return !shown.empty();
}

bool CutFlow::completion_shown(std::size_t from) const
{
    return still_shown(from, [&](const WindowEvent& event) { return (event.pid == m_cut || event.pid == 0) && event.type == "COMBO"; });
}

bool CutFlow::type_into_chooser(std::size_t from, const std::string& focus_key, const std::string& text, const Area& chooser) const
{
    // Keys typed before the entry takes them go elsewhere: what the entry holds is read back
    // (all of it selected, from the X selection), and the text typed again when it differs.
    std::optional<std::string> held;
    bool listed = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt == 0 && !focus_key.empty())
            xdotool({"key", focus_key});
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "5", text});
        xdotool({"key", "ctrl+a"});
        const bool holds = eventually([&] { return (held = primary_selection()) == text; }, std::chrono::seconds(10));
        // The completion list follows the keys and the selection on its own time, and may stay
        // (all of the text selected, it lists the whole folder); a click on the chooser's title
        // bar, outside the list, closes it.
        listed = eventually([&] {
            if (!completion_shown(from))
                return true;
            click_at(chooser.centre_x() - 100, chooser.y - 8);
            return false;
        });
        if (holds && listed)
            return true;
    }
    ADD_FAILURE() << "the chooser's entry holds \"" << held.value_or("(nothing)") << "\" rather than \"" << text << "\"; a completion list "
                  << (completion_shown(from) ? "is shown" : "is not shown") << "; seen:" << seen(from);
    return false;
}

void CutFlow::confirm(unsigned long chooser, std::size_t from)
{
    // The chooser takes a typed name only once it has read the folder; until then Return does
    // nothing, and is pressed again while the chooser still has the focus.
    for (int attempt = 0; attempt < 12; ++attempt) {
        if (wait_until_gone(chooser, from, std::chrono::seconds(attempt == 0 ? 1 : 5)))
            return;
        if (wait_for_focus(chooser))
            xdotool({"key", "Return"});
    }
    ADD_FAILURE() << "the chooser did not take the typed name";
}

void CutFlow::open_with_chooser(const fs::path& file)
{
    const std::size_t from = desktop().windows.size();
    click("#browse-button");
    answer_open_chooser(from, file);
}

void CutFlow::answer_open_chooser(std::size_t from, const fs::path& file)
{
    const std::optional<WindowEvent> shown = wait_for_window("Open", from);
    ASSERT_TRUE(shown);
    const unsigned long chooser = shown->window;
    ASSERT_TRUE(wait_for_focus(chooser));
    // Ctrl+L shows the location entry above the list; typed before it is there, keys are lost.
    const Area area = window_area(chooser);
    const Area top{area.x, area.y, area.width, 60};
    const Picture before = Picture::screen(top);
    rest_pointer();
    xdotool({"key", "ctrl+l"});
    ASSERT_TRUE(eventually([&] { return Picture::screen(top).differing(before, 16) > 0; })) << "no location entry";
    ASSERT_TRUE(type_into_chooser(from, "", file.string(), area));
    keep("open chooser", area);
    xdotool({"key", "Return"});
    confirm(chooser, from);
}

std::size_t CutFlow::export_with_chooser(int filter, const fs::path& typed)
{
    const std::size_t from = desktop().windows.size();
    click("#go-button");
    return answer_save_chooser(from, filter, typed);
}

std::size_t CutFlow::answer_save_chooser(std::size_t from, int filter, const fs::path& typed)
{
    const std::optional<WindowEvent> shown = wait_for_window("Save", from);
    if (!shown)
        return from;
    const unsigned long chooser = shown->window;
    EXPECT_TRUE(wait_for_focus(chooser));
    const Area area = window_area(chooser);
    choose_filter(area, filter);
    rest_pointer();
    if (!type_into_chooser(from, "alt+n", typed.string(), area))
        return from;
    keep("save chooser", area);
    xdotool({"key", "Return"});
    confirm(chooser, from);
    return from;
}

void CutFlow::choose_filter(const Area& chooser, int filter)
{
    // The filter list sits at the chooser's bottom right. A click brings its menu up in a window
    // of its own, placed so that the item of the filter the list shows lies over the list:
    // where the menu stands tells which filter the list shows. While that is another filter,
    // the keys choose the asked one in the menu (Home, then Down) and the menu is asked for
    // again, to read the list back. A menu that a late click closed again, or that did not
    // come, is asked for again too.
    const int x = chooser.x + chooser.width - 83, y = chooser.y + chooser.height - 70;
    std::optional<int> shown;
    for (int attempt = 0; attempt < 6; ++attempt) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        const std::size_t from = desktop().windows.size();
        xdotool({"click", "1"});
        const auto menu_shown = [&] {
            return still_shown(from, [&](const WindowEvent& event) { return event.pid == m_cut && event.type == "COMBO"; });
        };
        if (!eventually(menu_shown, std::chrono::seconds(10)))
            continue;
        Area items;
        std::optional<WindowEvent> menu = desktop().windows.wait_for(from, [&](const WindowEvent& event) {
            return event.kind == WindowEvent::mapped && event.pid == m_cut && event.type == "COMBO";
        });
        eventually([&] {
            const Area now = window_area(menu->window);
            const bool still = now == items && now.height > 4;
            items = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return still;
        });
        shown = filter_over(items, y);
        std::vector<std::string> keys = {"key", "Escape"};
        if (shown != filter) {
            keys = {"key", "Home"};
            for (int step = 1; step < filter; ++step)
                keys.push_back("Down");
            keys.push_back("Return");
        }
        // The keys go to the menu only while it is there; to the chooser, Escape would close
        // it and Return would save.
        if (menu_shown())
            xdotool(keys);
        EXPECT_TRUE(wait_until_gone(menu->window, from));
        if (shown == filter)
            return;
    }
    ADD_FAILURE() << "the filter list shows filter " << (shown ? std::to_string(*shown) : "(no menu came)") << " rather than "
                  << filter;
}

int CutFlow::filter_over(const Area& menu, int list_y)
{
    // The menu's items are of one height and fill it but for a thin padding at its top and
    // bottom: the item whose row spans the list's middle is the one over it.
    constexpr int filters = 4;
    if (list_y < menu.y || list_y >= menu.y + menu.height)
        return 0;
    return (list_y - menu.y) * filters / menu.height + 1;
}

void CutFlow::drop(const fs::path& item)
{
    const Drop drop = drop_from_helper(desktop().windows, DRAG_SOURCE, item, m_main_window.centre_x(),
                                       m_main_window.centre_y(), m_home / "drag-source.log");
    EXPECT_TRUE(drop.taken) << "the main window does not take the drop; the drag helper told: " << drop.told;
}

Started CutFlow::end_on_tear_down(pid_t pid)
{
    m_others.push_back({pid, start_time(pid)});
    return m_others.back();
}

bool CutFlow::has_ended(const Started& process)
{
    return eventually([&] { return ended(process); });
}

void CutFlow::move_main_window(int dx, int dy)
{
    // The window manager moves the window once the program has asked it to, from the point of
    // the press on.
    const Area from = m_main_window;
    const int x = from.x + 400, y = from.y + 25;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    const bool moved = move_until(x + dx, y + dy, [&] {
        find_main_window();
        return m_main_window.x != from.x;
    });
    xdotool({"mousemove", std::to_string(x + dx), std::to_string(y + dy)});
    EXPECT_TRUE(moved && eventually([&] {
        find_main_window();
        return m_main_window == from.moved(dx, dy);
    })) << "the window is at " << m_main_window.x << "," << m_main_window.y;
    xdotool({"mouseup", "1"});
}

Picture CutFlow::settled(const Area& area)
{
    // Two looks in a row, a tenth of a second apart, are the same.
    Picture shown = Picture::screen(area);
    eventually([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Picture again = Picture::screen(area);
        const bool still = again.differing(shown) == 0;
        shown = std::move(again);
        return still;
    }, std::chrono::seconds(10));
    return shown;
}

void CutFlow::keep(const std::string& step, const std::optional<Area>& area)
{
    const fs::path folder = ARTEFACTS_FOLDER;
    fs::create_directories(folder);
    const std::string number = std::to_string(++m_screenshots);
    std::string name = test_name() + "-" + std::string(number.size() < 2 ? 1 : 0, '0') + number + "-" + step;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    const Picture shown = settled(area.value_or(m_main_window));
    EXPECT_TRUE(shown.save(folder / (name + ".png")));
}
