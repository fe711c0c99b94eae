#pragma once
// What the window tests share: a private display with GTK on it, pumping the main loop
// while waiting, running tools without blocking the loop, and a frameless frame with a view
// that paints a caption strip and a body and turns its hit test into drags.

#include "platform/ui/frame.h"
#include "support/display/gtk_display.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs a tool while the main loop goes on; its exit code.
int run_pumping(const std::vector<std::string>& argv);

struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    std::string shape;   // "WxH+X+Y" of the window's shape, empty without one
    bool operator==(const XGeometry& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};
// As xwininfo tells it.
XGeometry geometry_of(unsigned long xid);
unsigned long xid_of(const ui::Window& window);
// "srgb(r,g,b)" of a pixel of a screenshot of the whole screen.
std::string pixel_of(const std::string& png, int x, int y);

constexpr int caption_height = 54;
constexpr int border = 1;
constexpr int corner = 9;

// The page view stand-in: a red caption strip over a blue body; transparent to hit tests on
// the caption and the border; records dropped files.
class PaintedView : public ui::Window {
public:
    struct Message {
        unsigned code;
        ui::WPARAM wparam;
        ui::LPARAM lparam;
    };
    std::vector<std::wstring> dropped;
    std::vector<Message> messages;
    // The first message of the code after the given position, if any.
    const Message* find(unsigned code, std::size_t from = 0) const;

protected:
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override;
};

// A frameless frame of 722 x 500 at least, width fixed unless wide is set, shaped with round
// corners, and the full rectangle when maximised.
class TestFrame : public ui::Frame {
public:
    explicit TestFrame(bool wide = false) : m_wide(wide) {}
    bool Create(ui::Rect rect);
    PaintedView view;
    std::vector<ui::WPARAM> commands;   // WM_SYSCOMMAND as received

protected:
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override;

private:
    bool m_wide;
};
