// page_shot --window on a private X display with a window manager: the page shows in a real
// frameless window, a click on a button and a typed number reach the page and their events
// are printed, and closing the window ends the tool.

#include "support/eventually.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

std::string page_shot() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "page_shot").string(); }

// The tool running beside the test with its standard output in a file; killed if the test
// ends before it does.
class RunningTool {
public:
    RunningTool(const std::vector<std::string>& argv, const std::filesystem::path& output)
    {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(out, STDOUT_FILENO);
            execv(args[0], args.data());
            _exit(127);
        }
        close(out);
    }
    ~RunningTool()
    {
        if (m_pid > 0 && !m_exit_code) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // The exit code once the tool ended by itself, else nothing.
    std::optional<int> exit_code()
    {
        int status = 0;
        if (!m_exit_code && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_exit_code;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_exit_code;
};

struct WindowPlace {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The tool's visible window and its place on the screen, as xdotool tells them.
std::optional<WindowPlace> find_window()
{
    std::istringstream ids(run_process({"xdotool", "search", "--onlyvisible", "--class", "page_shot"}).output);
    WindowPlace place;
    if (!(ids >> place.id))
        return std::nullopt;
    std::istringstream shell(run_process({"xdotool", "getwindowgeometry", "--shell", place.id}).output);
    for (std::string line; std::getline(shell, line);) {
        const auto value = [&](const char* name) { return line.rfind(name, 0) == 0 ? std::atoi(line.c_str() + std::strlen(name)) : -1; };
        for (auto [name, field] : {std::pair{"X=", &place.x}, {"Y=", &place.y}, {"WIDTH=", &place.width}, {"HEIGHT=", &place.height}})
            if (value(name) >= 0)
                *field = value(name);
    }
    return place;
}

// The colour (0xRRGGBB) of a pixel of a PNG.
unsigned pixel(const std::filesystem::path& png, int x, int y)
{
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    unsigned colour = 0xFFFFFFFF;
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        colour = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(picture);
    return colour;
}

TEST(PageShotWindow, ShowsThePageInARealWindowAndPrintsItsEventsUntilClosed)
{
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    VirtualDisplay display(1280, 800);
    ASSERT_TRUE(display.ready()) << "no Xvfb with openbox";
    TempFolder folder;
    write_file(folder / "page.html",
               "<style>@import url(res-vl:STYLES.HTML);</style>"
               "<body><div id=bar></div><button id=go>Go</button><input type=decimal id=amount step=1></body>");
    write_file(folder / "styles.html",
               "body { margin: 0 } #bar { height: 40px; background: #c00020 }"
               "#go, #amount { display: block; width: 100px; height: 30px; margin: 10px }");
    RunningTool tool({page_shot(), "--window", "--width", "400", "--height", "300", "--resources", folder.path().string(),
                      (folder / "page.html").string()},
                     folder / "out.txt");
    std::optional<WindowPlace> window;
    ASSERT_TRUE(eventually([&] { return (window = find_window()).has_value(); })) << "no window";
    EXPECT_EQ(window->width, 400);
    EXPECT_EQ(window->height, 300);
    EXPECT_EQ(window->x, (1280 - 400) / 2) << "centred";

    const auto printed = [&](const std::string& line) {
        return eventually([&] { return read_file(folder / "out.txt").find(line + '\n') != std::string::npos; });
    };
    // Where the button and the input are, as the tool lays the page out without a window.
    std::istringstream rects(run_checked({page_shot(), "--width", "400", "--height", "300", "--resources",
                                          folder.path().string(), "--rect", "#go", "--rect", "#amount",
                                          (folder / "page.html").string()}));
    const auto click_centre = [&] {
        std::string word, selector;
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(rects >> word >> selector >> x >> y >> width >> height);
        run_checked({"xdotool", "mousemove", "--window", window->id, std::to_string(x + width / 2),
                     std::to_string(y + height / 2), "click", "1"});
    };
    click_centre();
    EXPECT_TRUE(printed("event 0 0 id=go value=Go")) << read_file(folder / "out.txt");
    click_centre();
    run_checked({"xdotool", "type", "42"});
    run_checked({"xdotool", "key", "Return"});
    EXPECT_TRUE(printed("event 4 0 id=amount value=42")) << read_file(folder / "out.txt");

    run_checked({"import", "-window", "root", (folder / "screen.png").string()});
    EXPECT_EQ(pixel(folder / "screen.png", window->x + 200, window->y + 20), 0xC00020u) << "the bar";
    EXPECT_EQ(pixel(folder / "screen.png", window->x + 300, window->y + 250), 0xFFFFFFu) << "the page's ground";

    EXPECT_EQ(tool.exit_code(), std::nullopt) << "still showing the page";
    run_checked({"xdotool", "key", "alt+F4"});
    ASSERT_TRUE(eventually([&] { return tool.exit_code().has_value(); })) << "closing the window ends the tool";
    EXPECT_EQ(tool.exit_code(), 0);
}

}  // namespace
