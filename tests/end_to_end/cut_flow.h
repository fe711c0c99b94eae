#pragma once
// One flow of a user through the real cut on the private desktop: its own home, data folder
// and runtime folder, the program started and ended as a user does, real input through the X
// server (xdotool), the program's windows found by the X server's account of them, what they
// show compared with the pages drawn by page_shot, and a screenshot of each step kept in the
// build folder's artefacts/end_to_end/.

#include "page_shots.h"
#include "private_desktop.h"

#include "support/desktop/program_home.h"
#include "support/desktop/user_input.h"
#include "support/x_desktop.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A process of a flow, known by its id and by when it started (so that an id that another
// process took over later is told apart).
struct Started {
    pid_t pid = -1;
    std::string start_time;
};

class CutFlow : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- The program.
    // Starts cut and waits until its main window shows its page.
    void start_cut();
    // Presses the page's close button; cut's exit status once it ended.
    int close_cut();
    // Waits for cut to end; its exit status (128 + the signal that ended it), -1 when it did not.
    int cut_exit_status();
    // Keeps the process (one that the flow or the program started) to end when the test ends,
    // unless it ended before.
    Started end_on_tear_down(pid_t pid);
    // Waits until the process has ended; false when it did not within a minute.
    static bool has_ended(const Started& process);
    // Reads the main window's place again (after the user moved it).
    void find_main_window();
    pid_t cut() const { return m_cut; }
    // The main window on the screen, and its X window.
    const Area& main_window() const { return m_main_window; }
    unsigned long main_window_id() const { return m_main_window_id; }
    // The data folder of the program ($XDG_DATA_HOME/Rud).
    fs::path data_folder() const { return m_home / "data" / "Rud"; }
    const ProgramHome& folder() const { return m_home; }

    // --- The main page: where an element is on the screen (after the page_shot events that
    // bring the page into the state in question), and what it shows.
    Area on_screen(const std::string& selector, const std::vector<std::string>& events = {}) const;
    // Where an element of a box's page (EXPORTBOX.html, MESSAGEBOX.html…) is on the screen, the
    // page laid out over the box's area.
    static Area in_box(const std::string& page, const Area& box, const std::string& selector);
    // Waits until the element on the screen is closer to the first of the looks (pages drawn by
    // page_shot) than to any other; false when it was not within a minute. The flows offer the
    // expected look among its near misses: anti-aliased text differs a little between the
    // window and page_shot, a different character much more. The element is laid out as in
    // the first look, in the main window unless another window's area is given.
    bool shows(const std::string& selector, const std::vector<PageShot>& looks, const std::optional<Area>& window = std::nullopt) const;
    // The same for a part of the page.
    bool shows(const Area& part, const std::vector<Picture>& looks, const Area& window) const;
    // Waits until the part of the main window (in page coordinates) shows the part of the
    // picture exactly (up to the tolerance in each colour channel); false when it did not.
    bool shows_exactly(const Area& part, const Picture& page, int tolerance = 0) const;

    // --- Real input (besides xdotool and click_at of support/x_desktop.h).
    void click(const std::string& selector, const std::vector<std::string>& events = {});
    // Presses the button at one point, moves in steps and releases it at the other.
    static void drag(int from_x, int from_y, int to_x, int to_y);
    // Moves the pointer out of the way, so that nothing shows its hover look.
    static void rest_pointer();

    // --- The program's other windows.
    // The first window mapped with the title from the window log's position on, of cut or of
    // the given process (-1: of any); none when no such window came within a minute.
    std::optional<WindowEvent> wait_for_window(const std::string& title, std::size_t from, pid_t owner = 0) const;
    // The first window mapped from the window log's position on that matches; none, and the
    // windows seen told, when none came within a minute.
    std::optional<WindowEvent> wait_for_mapped(std::size_t from, const std::string& what,
                                               const std::function<bool(const WindowEvent&)>& match) const;
    // A progress box of cut (titled with its percentage) mapped from the window log's position
    // on; none when none came within a minute.
    std::optional<WindowEvent> wait_for_progress_box(std::size_t from) const;
    // Waits until the window is unmapped or destroyed; false when it stays.
    static bool wait_until_gone(unsigned long window, std::size_t from,
                                std::chrono::milliseconds bound = std::chrono::minutes(1));
    // Waits until the window has the keyboard focus; false when it does not get it.
    static bool wait_for_focus(unsigned long window);
    // Waits until the main window shows a loaded file as the user is owed it: the waveform
    // drawn in the slider (the look, drawn by page_shot without a waveform, differs there), no
    // progress box of cut on the screen and the main window focused again. A load box that came
    // and went before the window manager mapped it is not asked for. Fails the test, telling
    // what was missing, when that did not come within a minute.
    bool loaded(const PageShot& look) const;

    // Waits until the file manager was asked to show the file; false when it was not.
    static bool file_manager_shows(const fs::path& file);
    // Waits until the export of the file has ended: the file manager was asked to show it, and
    // the main window has the keyboard focus again (the export box has gone).
    bool exported(const fs::path& file) const;

    // --- The choosers, as a user answers them.
    // Opens the file through the open chooser: browse button, Ctrl+L, the typed path.
    void open_with_chooser(const fs::path& file);
    // The same once the user has asked for the chooser (the window log's position before that).
    void answer_open_chooser(std::size_t from, const fs::path& file);
    // Exports through the save chooser: export button, the filter chosen (1 to 4), the typed
    // path. Returns the window log's position before the chooser closed.
    std::size_t export_with_chooser(int filter, const fs::path& typed);
    // The same once the user has asked for the chooser (the window log's position before that).
    std::size_t answer_save_chooser(std::size_t from, int filter, const fs::path& typed);
    // Drops the file or folder from another program on the main window.
    void drop(const fs::path& item);
    // Drags the main window by its caption.
    void move_main_window(int dx, int dy);

    // --- Screenshots.
    // Keeps the area of the screen as artefacts/end_to_end/<test>-<nn>-<step>.png.
    void keep(const std::string& step, const std::optional<Area>& area = std::nullopt);

private:
    // Types the text into the chooser's entry (focused first by the key, if any) until the
    // entry holds exactly the text (all of it selected and read back from the X selection) and
    // cut shows no completion list below it. False, with the test failed, when that did not come.
    bool type_into_chooser(std::size_t from, const std::string& focus_key, const std::string& text, const Area& chooser) const;
    // The window log from the position on, for messages.
    static std::string seen(std::size_t from);
    // Whether a window that matched when it was mapped (from the window log's position on) is
    // on the screen still.
    static bool still_shown(std::size_t from, const std::function<bool(const WindowEvent&)>& match);
    // Whether the window is a progress box of cut, titled with its percentage.
    bool is_progress_box(const WindowEvent& event) const;
    // Whether a completion list of cut (a combo window mapped from the position on) is shown.
    bool completion_shown(std::size_t from) const;
    // Presses Return until the chooser has taken what was typed and closed.
    static void confirm(unsigned long chooser, std::size_t from);
    // Chooses the filter (1 to 4) in the save chooser's filter list, until the list, read back
    // from its menu, shows it; fails the test when it does not come to.
    void choose_filter(const Area& chooser, int filter);
    // The filter (1 to 4) whose item of the filter list's menu, standing as given, lies over the
    // list's middle (its height on the screen); 0 when none does.
    static int filter_over(const Area& menu, int list_y);
    // The area of the screen once the program has drawn it.
    static Picture settled(const Area& area);

    ProgramHome m_home;
    pid_t m_cut = -1;
    std::vector<Started> m_others;
    unsigned long m_main_window_id = 0;
    Area m_main_window;
    int m_screenshots = 0;
};
