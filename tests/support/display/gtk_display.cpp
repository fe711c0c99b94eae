/*
 * Registers a gtest global environment that sets the environment GTK reads, starts a
 * VirtualDisplay and initialises GTK once before all tests. Pumping the main loop is left to
 * run_until.
 */
#include "support/display/gtk_display.h"

#include "support/main_loop.h"

#include "support/virtual_display.h"

#include "platform/ui/backend.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // An overwrite flag of 0 keeps a GSETTINGS_BACKEND that is already set, while NO_AT_BRIDGE
        // is always overwritten.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        setenv("NO_AT_BRIDGE", "1", 1);
        m_display = std::make_unique<VirtualDisplay>();
        // ASSERT_TRUE returns from SetUp on failure, so GTK is not initialised without a display.
        ASSERT_TRUE(m_display->ready()) << "no Xvfb with openbox";
        ASSERT_TRUE(ui::InitGtk(nullptr, nullptr));
    }
    void TearDown() override { m_display.reset(); }

private:
    std::unique_ptr<VirtualDisplay> m_display;
};

}  // namespace

bool add_display_environment()
{
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    return true;
}

bool pump_until(const std::function<bool()>& condition)
{
    return run_until(condition);
}

void pump_for(int milliseconds)
{
    // GLib's monotonic time is in microseconds: 250 ms ends 250000 later.
    const gint64 end = g_get_monotonic_time() + milliseconds * 1000;
    pump_until([&] { return g_get_monotonic_time() >= end; });
}
