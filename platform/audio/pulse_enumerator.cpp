/*
 * Hands out devices and change notifications over one shared PulseConnection.
 * create_pulse_enumerator reuses the process's connection while it is alive and otherwise connects
 * anew, and each enumerator and device holds that connection. default_endpoint asks the server for
 * its default names and wraps the chosen one in a PulseDevice, whose activate makes a PulseClient
 * on the same connection. Registered clients become connection listeners keyed by their pointer.
 */
#include "platform/audio/pulse_enumerator.h"

#include "platform/audio/pulse_client.h"
#include "platform/audio/pulse_connection.h"

#include <mutex>
#include <vector>

namespace audio {

namespace {

class PulseDevice final : public Device {
public:
    PulseDevice(std::shared_ptr<PulseConnection> connection, DataFlow flow, std::string name)
        : m_connection(std::move(connection)), m_flow(flow), m_name(std::move(name))
    {
    }

    std::string id() const override { return m_name; }

    Result activate(std::shared_ptr<AudioClient>& client) override
    {
        // A device whose connection has lost the server makes no client.
        if (!m_connection->alive())
            return service_not_running;
        client = std::make_shared<PulseClient>(m_connection, m_flow, m_name);
        return ok;
    }

private:
    const std::shared_ptr<PulseConnection> m_connection;
    const DataFlow m_flow;
    const std::string m_name;
};

class PulseEnumerator final : public DeviceEnumerator {
public:
    explicit PulseEnumerator(std::shared_ptr<PulseConnection> connection) : m_connection(std::move(connection)) {}
    ~PulseEnumerator() override
    {
        for (NotificationClient* client : m_registered)
            m_connection->remove_defaults_listener(client);
    }

    Result default_endpoint(DataFlow flow, DeviceRole, std::shared_ptr<Device>& device) override
    {
        ServerDefaults defaults;
        if (const Result result = m_connection->server_defaults(defaults); failed(result))
            return result;
        // The role is ignored. An empty name, such as from a server with no default sink, gives
        // not_found.
        const std::string& name = flow == DataFlow::capture ? defaults.source : defaults.sink;
        if (name.empty())
            return not_found;
        device = std::make_shared<PulseDevice>(m_connection, flow, name);
        return ok;
    }

    // Tells the client of every change of the default sink or source, for each role.
    Result register_notification(NotificationClient* client) override
    {
        if (!client)
            return invalid_argument;
        {
            std::lock_guard lock(m_registered_lock);
            // Kept so the destructor can remove the listener. A client registered twice appears
            // twice, and unregister_notification removes every entry for it.
            m_registered.push_back(client);
        }
        return m_connection->add_defaults_listener(client, [client](const ServerDefaults& before, const ServerDefaults& now) {
            // Each change is reported once per role, so a new sink and a new source together give
            // six calls.
            for (DeviceRole role : {DeviceRole::console, DeviceRole::multimedia, DeviceRole::communications}) {
                if (now.sink != before.sink)
                    client->on_default_device_changed(DataFlow::render, role, now.sink);
                if (now.source != before.source)
                    client->on_default_device_changed(DataFlow::capture, role, now.source);
            }
        });
    }

    Result unregister_notification(NotificationClient* client) override
    {
        m_connection->remove_defaults_listener(client);
        std::lock_guard lock(m_registered_lock);
        std::erase(m_registered, client);
        return ok;
    }

private:
    const std::shared_ptr<PulseConnection> m_connection;
    std::mutex m_registered_lock;
    std::vector<NotificationClient*> m_registered;   // removed from the shared connection at the end
};

}  // namespace

// Enumerators made while an earlier one's connection is still in use and alive share it: one
// connection (and one loop thread) serves every stream of the process.
Result create_pulse_enumerator(std::shared_ptr<DeviceEnumerator>& enumerator)
{
    // The weak pointer does not keep the connection alive, and the lock keeps two threads from
    // both connecting.
    static std::mutex connection_lock;
    static std::weak_ptr<PulseConnection> shared_connection;
    std::lock_guard lock(connection_lock);
    std::shared_ptr<PulseConnection> connection = shared_connection.lock();
    if (!connection || !connection->alive()) {
        // A dead connection is replaced, and objects still holding it keep it until they are
        // released.
        connection.reset();
        if (const Result result = PulseConnection::connect(connection); failed(result))
            return result;
        shared_connection = connection;
    }
    enumerator = std::make_shared<PulseEnumerator>(std::move(connection));
    return ok;
}

}  // namespace audio
