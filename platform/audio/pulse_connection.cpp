/*
 * Owns a PulseAudio threaded main loop and its context: connect brings them up and the destructor
 * tears them down. Callers hold Lock around pa_* calls, and blocking requests go through finish,
 * which sleeps in wait until a callback calls wake. The context state callback keeps m_alive,
 * which lost_result turns into a failure code. Default-device listeners share one server
 * subscription made by the first add_defaults_listener; each server event re-reads the server info
 * and calls the listeners only when the default sink or source name changed.
 */
#include "platform/audio/pulse_connection.h"

#include <algorithm>

namespace audio {

namespace {

// Any state change of the operation, done or cancelled, wakes the waiter in finish.
void wake_on_done(pa_operation*, void* connection)
{
    static_cast<PulseConnection*>(connection)->wake();
}

}  // namespace

PulseConnection::Lock::Lock(PulseConnection& connection) : m_loop(connection.m_loop)
{
    pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::PulseConnection() = default;

Result PulseConnection::connect(std::shared_ptr<PulseConnection>& connection)
{
    std::shared_ptr<PulseConnection> made(new PulseConnection());
    made->m_loop = pa_threaded_mainloop_new();
    if (!made->m_loop)
        return out_of_memory;
    made->m_context = pa_context_new(pa_threaded_mainloop_get_api(made->m_loop), "cut");
    if (!made->m_context)
        return out_of_memory;
    // Set before connecting so that no state change is missed; each change wakes the wait loop
    // below.
    pa_context_set_state_callback(made->m_context, &PulseConnection::on_context_state, made.get());
    // Without autospawn, a missing server fails here or in the wait below and is not started.
    if (pa_context_connect(made->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return no_service;
    if (pa_threaded_mainloop_start(made->m_loop) < 0)
        return failure;
    {
        Lock lock(*made);
        for (;;) {
            // Waits under the lock until READY. FAILED or TERMINATED gives no_service, and any
            // early return releases made, so its destructor stops the loop and frees the context.
            const pa_context_state_t state = pa_context_get_state(made->m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                return no_service;
            made->wait();
        }
    }
    connection = std::move(made);
    return ok;
}

PulseConnection::~PulseConnection()
{
    // The loop thread stops first, so no callback runs while the callbacks are cleared and the
    // context is disconnected.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::on_context_state(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    // Only READY counts as alive, so after a failure or termination lost_result gives
    // service_not_running.
    connection->m_alive = pa_context_get_state(context) == PA_CONTEXT_READY;
    connection->wake();
}

bool PulseConnection::finish(pa_operation* operation)
{
    if (!operation)
        return false;
    // Every state change becomes a wake-up. A cancelled operation (connection lost) ends the wait
    // with done false, and the callback is cleared before the unref so that nothing later calls
    // into this object.
    pa_operation_set_state_callback(operation, &wake_on_done, this);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        wait();
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
    return done;
}

void PulseConnection::wait()
{
    pa_threaded_mainloop_wait(m_loop);
}

void PulseConnection::wake()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

Result PulseConnection::server_defaults(ServerDefaults& defaults)
{
    struct Query {
        ServerDefaults defaults;
        bool answered = false;
    } query;
    // The lambda captures nothing, so it converts to the C callback. A null info leaves answered
    // false, which counts as a failure.
    auto on_info = [](pa_context*, const pa_server_info* info, void* data) {
        auto* query = static_cast<Query*>(data);
        if (info) {
            query->defaults.sink = info->default_sink_name ? info->default_sink_name : "";
            query->defaults.source = info->default_source_name ? info->default_source_name : "";
            query->answered = true;
        }
    };
    Lock lock(*this);
    if (!m_alive || !finish(pa_context_get_server_info(m_context, on_info, &query)) || !query.answered)
        return lost_result();
    defaults = query.defaults;
    return ok;
}

Result PulseConnection::add_defaults_listener(const void* key, DefaultsListener listener)
{
    {
        std::lock_guard lock(m_listener_lock);
        // The listener is added before the query and removed again when the server cannot be asked
        // for its defaults.
        m_listeners.emplace_back(key, std::move(listener));
    }
    ServerDefaults defaults;
    const Result result = server_defaults(defaults);
    if (failed(result)) {
        remove_defaults_listener(key);
        return result;
    }
    Lock lock(*this);
    // Only the first successful call subscribes and records the baseline defaults; later calls
    // just join the listener list.
    if (m_subscribed)
        return ok;
    m_known_defaults = defaults;
    pa_context_set_subscribe_callback(m_context, &PulseConnection::on_server_event, this);
    if (!finish(pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr)))
        return lost_result();
    m_subscribed = true;
    return ok;
}

void PulseConnection::remove_defaults_listener(const void* key)
{
    std::lock_guard lock(m_listener_lock);
    std::erase_if(m_listeners, [key](const auto& entry) { return entry.first == key; });
}

void PulseConnection::on_server_event(pa_context* context, pa_subscription_event_type_t, std::uint32_t, void* self)
{
    if (pa_operation* operation = pa_context_get_server_info(context, &PulseConnection::on_server_info, self))
        pa_operation_unref(operation);
}

void PulseConnection::on_server_info(pa_context*, const pa_server_info* info, void* self)
{
    if (!info)
        return;
    auto* connection = static_cast<PulseConnection*>(self);
    const ServerDefaults now{info->default_sink_name ? info->default_sink_name : "",
                             info->default_source_name ? info->default_source_name : ""};
    const ServerDefaults before = connection->m_known_defaults;
    // For example, sink "a" changing to "b" with source "s" unchanged calls each listener once,
    // with before {a, s} and now {b, s}.
    if (now.sink == before.sink && now.source == before.source)
        return;
    connection->m_known_defaults = now;
    std::lock_guard lock(connection->m_listener_lock);
    for (const auto& entry : connection->m_listeners)
        entry.second(before, now);
}

}  // namespace audio
