#pragma once
// One connection to the PulseAudio server: a threaded main loop and its context. Objects that
// use the connection share it; it ends when the last of them is released.
//
// Every pa_* call on the context or its streams needs the loop's lock (Lock); callbacks run on
// the loop thread with the lock held. The server's default sink and source are watched for
// listeners, which are called on the loop thread under a lock of their own, so that removing a
// listener waits for a call in progress.

#include "platform/audio/result.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace audio {

struct ServerDefaults {
    std::string sink;
    std::string source;
};

class PulseConnection {
public:
    // Connects without starting a server; no_service when no server answers.
    static Result connect(std::shared_ptr<PulseConnection>& connection);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    pa_context* context() { return m_context; }
    bool alive() const { return m_alive; }
    // The failure code for a call that cannot reach the server any more.
    Result lost_result() const { return m_alive ? device_invalidated : service_not_running; }

    // With the lock held: waits until the operation is done and releases it; false when the
    // connection went away before it finished.
    bool finish(pa_operation* operation);
    // With the lock held: waits for the next wake-up of the loop (state changes, finished calls).
    void wait();
    // From a callback: wakes every wait().
    void wake();

    // Takes the lock itself.
    Result server_defaults(ServerDefaults& defaults);

    using DefaultsListener = std::function<void(const ServerDefaults& before, const ServerDefaults& now)>;
    Result add_defaults_listener(const void* key, DefaultsListener listener);
    void remove_defaults_listener(const void* key);

private:
    PulseConnection();
    static void on_context_state(pa_context* context, void* self);
    static void on_server_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                                void* self);
    static void on_server_info(pa_context* context, const pa_server_info* info, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<bool> m_alive{false};

    ServerDefaults m_known_defaults;   // under the loop lock
    bool m_subscribed = false;         // under the loop lock
    std::mutex m_listener_lock;
    std::vector<std::pair<const void*, DefaultsListener>> m_listeners;
};

}  // namespace audio
