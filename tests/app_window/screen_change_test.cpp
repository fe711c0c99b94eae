// The main window when the screen shrinks under it (RandR, as xrandr does it): it goes where
// the opening rules put it on the new screen, wholly inside it.

#include "main_window.h"
#include "shown_windows.h"

#include "support/display/gtk_display.h"

#include <gtest/gtest.h>
// After gtest: X11's headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <string>

namespace {

// Changes the size of the display's one output and screen through RandR. Xvfb keeps a mode
// only while the connection that made it lasts, so the change goes through GTK's own
// connection; the screen gets its first size back when the object goes.
class screen_size {
public:
    screen_size(int width, int height)
        : m_display(gdk_x11_display_get_xdisplay(gdk_display_get_default())), m_root(DefaultRootWindow(m_display)),
          m_first{DisplayWidth(m_display, 0), DisplayHeight(m_display, 0)}
    {
        m_mode = make_mode(width, height);
        set(width, height);
    }
    ~screen_size()
    {
        set(m_first.x, m_first.y);
        XRRScreenResources* resources = XRRGetScreenResources(m_display, m_root);
        XRRDeleteOutputMode(m_display, resources->outputs[0], m_mode);
        XRRFreeScreenResources(resources);
        XRRDestroyMode(m_display, m_mode);
        XSync(m_display, False);
    }

private:
    RRMode make_mode(int width, int height)
    {
        std::string name = std::to_string(width) + "x" + std::to_string(height) + "-test";
        XRRModeInfo mode;
        std::memset(&mode, 0, sizeof mode);
        mode.width = static_cast<unsigned>(width);
        mode.height = static_cast<unsigned>(height);
        mode.dotClock = 60ul * static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
        mode.hTotal = static_cast<unsigned>(width);
        mode.vTotal = static_cast<unsigned>(height);
        mode.name = name.data();
        mode.nameLength = static_cast<unsigned>(name.size());
        const RRMode id = XRRCreateMode(m_display, m_root, &mode);
        XRRScreenResources* resources = XRRGetScreenResources(m_display, m_root);
        XRRAddOutputMode(m_display, resources->outputs[0], id);
        XRRFreeScreenResources(resources);
        return id;
    }

    // The output shows a mode of the size, and the screen takes the size. Xvfb offers a mode of
    // the screen's own size besides the ones made here.
    void set(int width, int height)
    {
        const bool grows = width > m_size.x || height > m_size.y;
        if (grows)
            resize_screen(width, height);
        XRRScreenResources* resources = XRRGetScreenResources(m_display, m_root);
        RRMode mode = 0;
        for (int i = 0; i < resources->nmode; ++i) {
            if (resources->modes[i].width == static_cast<unsigned>(width) && resources->modes[i].height == static_cast<unsigned>(height))
                mode = resources->modes[i].id;
        }
        XRRSetCrtcConfig(m_display, resources, resources->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0,
                         resources->outputs, 1);
        XRRFreeScreenResources(resources);
        if (!grows)
            resize_screen(width, height);
        m_size = {width, height};
        XSync(m_display, False);
    }

    void resize_screen(int width, int height)
    {
        const int mm_width = DisplayWidthMM(m_display, 0) * width / m_first.x;
        const int mm_height = DisplayHeightMM(m_display, 0) * height / m_first.y;
        XRRSetScreenSize(m_display, m_root, width, height, mm_width, mm_height);
    }

    Display* m_display;
    Window m_root;
    ui::Point m_first;
    ui::Point m_size = m_first;  // Xlib's own figures stay those of the start
    RRMode m_mode = 0;
};

TEST(ScreenChange, AWindowPartlyOffAShrunkScreenGoesWhereItWouldOpenOnIt)
{
    main_window window(1100, 500);
    ASSERT_TRUE(pump_until([&] { return window.frame().GetWindowRect() == ui::Rect{1100, 500, 1822, 1000}; }))
        << "not opened at its place";
    {
        const screen_size smaller(1024, 768);
        ASSERT_TRUE(pump_until([] { return ui::VirtualScreenExtent() == ui::Point{1024, 768}; })) << "the screen kept its size";
        // Both edges now reach past the screen: each coordinate goes to 0, as when it opens.
        EXPECT_TRUE(pump_until([&] { return window.frame().GetWindowRect() == ui::Rect{0, 0, 722, 500}; }))
            << window.frame().GetWindowRect().left << "," << window.frame().GetWindowRect().top;
        keep_screen({0, 0, 1024, 768}, "screen_shrunk.png");
    }
    ASSERT_TRUE(pump_until([] { return ui::VirtualScreenExtent() == ui::Point{1920, 1080}; }));
    // A larger screen moves nothing: the window lies inside it already.
    EXPECT_EQ(window.frame().GetWindowRect(), (ui::Rect{0, 0, 722, 500}));
}

}  // namespace
