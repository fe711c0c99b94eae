/*
 * Drives each polling timer through UI thread timers: start registers a tick only when no timer id
 * is held, and a tick whose guarded callback fails stops its own timer.
 */
#include "app/controller/poll_timer.h"

#include "base/guarded.h"
#include "base/log.h"
#include "platform/ui/thread_timer.h"

void poll_timer::start()
{
    if (m_id == 0)
        m_id = ui::SetTimer(m_period_ms, [this](unsigned) { tick(); });
}

void poll_timer::stop()
{
    ui::KillTimer(m_id);
    m_id = 0;
}

void poll_timer::tick()
{
    if (!guarded(L"timerproc", m_callback))
        stop();
}

poll_timer& analyze_timer()
{
    static poll_timer timer(100);
    return timer;
}

poll_timer& player_timer()
{
    static poll_timer timer(333);
    return timer;
}

poll_timer& edit_timer()
{
    static poll_timer timer(100);
    return timer;
}
