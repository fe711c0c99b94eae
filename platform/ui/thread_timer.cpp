#include "platform/ui/thread_timer.h"

#include "base/guarded.h"
#include "base/log.h"
#include "base/text_convert.h"

#include <glib.h>

#include <map>
#include <memory>

namespace ui {
namespace {

struct Timer {
    TimerCallback callback;
    guint source = 0;
    bool running = false;
};

// Live timers by id. A timer killed from its own callback is removed from GLib by that
// callback's return value; any other is removed from GLib at once.
std::map<unsigned, std::shared_ptr<Timer>>& timers()
{
    static std::map<unsigned, std::shared_ptr<Timer>> live;
    return live;
}

gboolean on_tick(gpointer data)
{
    const unsigned id = GPOINTER_TO_UINT(data);
    const auto found = timers().find(id);
    if (found == timers().end())
        return G_SOURCE_REMOVE;
    const std::shared_ptr<Timer> timer = found->second;
    timer->running = true;
    guarded(L"ui::timer", [&] { timer->callback(id); });
    timer->running = false;
    return timers().count(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

unsigned SetTimer(unsigned interval_ms, TimerCallback callback)
{
    static unsigned last_id = 0;
    const unsigned id = ++last_id;
    auto timer = std::make_shared<Timer>();
    timer->callback = std::move(callback);
    timer->source = g_timeout_add(interval_ms, on_tick, GUINT_TO_POINTER(id));
    timers()[id] = std::move(timer);
    return id;
}

bool KillTimer(unsigned id)
{
    const auto found = timers().find(id);
    if (found == timers().end())
        return false;
    const std::shared_ptr<Timer> timer = found->second;
    timers().erase(found);
    if (!timer->running)
        g_source_remove(timer->source);
    return true;
}

}  // namespace ui
