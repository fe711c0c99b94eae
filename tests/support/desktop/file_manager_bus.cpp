/*
 * Runs a private dbus-daemon from a configuration written into a temporary folder and points
 * DBUS_SESSION_BUS_ADDRESS at its socket. Service then connects on its own thread and main
 * context, registers the FileManager1 object and claims the well-known name. Name ownership and
 * ShowItems URIs are recorded under Service's mutex, and the test thread polls them. The
 * constructor sets m_ready only after the name is owned. The destructor stops the service thread
 * before the daemon, so the connection closes while the bus still exists.
 */
#include "support/desktop/file_manager_bus.h"

#include "support/child_process.h"
#include "support/eventually.h"
#include "support/process.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// Introspection data for the one registered interface: ShowItems takes an array of URI strings and
// a startup id.
const char* const introspection = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/></method>
  </interface>
</node>)";

}  // namespace

// The file manager: a connection of its own on a thread with its own main context.
struct FileManagerBus::Service {
    explicit Service(std::string bus_address) : address(std::move(bus_address))
    {
        // Context and loop exist before the thread starts, so the destructor can always queue its
        // quit on them.
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        thread = std::thread([this] { run(); });
    }

    ~Service()
    {
        // Quits from inside the loop, so that a loop not yet running quits as soon as it runs.
        GSource* quit = g_idle_source_new();
        // The idle source runs on the service's context and quits the loop. If run() already
        // returned because the connection failed, the thread still ends and the join below
        // returns.
        g_source_set_callback(
            quit, [](gpointer running) { g_main_loop_quit(static_cast<GMainLoop*>(running)); return G_SOURCE_REMOVE; }, loop,
            nullptr);
        g_source_attach(quit, context);
        g_source_unref(quit);
        // Joining waits until run() has released the name, unregistered the object and closed the
        // connection.
        thread.join();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void run()
    {
        // As thread default, this context receives the connection's method calls and name
        // callbacks, which then run on this thread.
        g_main_context_push_thread_default(context);
        // The message-bus flag makes the connection register with the daemon, which it needs
        // before owning a name. If the connection fails, owned stays false and the constructor
        // reports not ready.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        guint object = 0, name = 0;
        if (bus) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
            // Static, because the registration keeps a pointer to the vtable. Only the method
            // handler is set.
            static const GDBusInterfaceVTable calls{&Service::on_call, nullptr, nullptr, {}};
            object = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &calls,
                                                       this, nullptr, nullptr);
            g_dbus_node_info_unref(node);
            // Only acquisition is tracked. A lost name sets nothing.
            name = g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                                &Service::on_name_acquired, nullptr, this, nullptr);
            // Runs until the destructor's idle source quits the loop.
            g_main_loop_run(loop);
            g_bus_unown_name(name);
            g_dbus_connection_unregister_object(bus, object);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context);
    }

    static void on_name_acquired(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Service*>(data);
        const std::lock_guard lock(self->mutex);
        self->owned = true;
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<Service*>(data);
        // Any other method is answered with a standard D-Bus error instead of being left without a
        // reply.
        if (g_strcmp0(method, "ShowItems") != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
            return;
        }
        GVariantIter* uris = nullptr;
        const gchar* startup_id = nullptr;
        // "&s" borrows the startup id from parameters. The iterator is owned here and freed below.
        g_variant_get(parameters, "(as&s)", &uris, &startup_id);
        {
            const std::lock_guard lock(self->mutex);
            const gchar* uri = nullptr;
            while (g_variant_iter_next(uris, "&s", &uri))
                self->shown.emplace_back(uri);
        }
        g_variant_iter_free(uris);
        // An empty reply, since ShowItems returns nothing.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::string address;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;
    mutable std::mutex mutex;
    bool owned = false;
    std::vector<std::string> shown;
};

// m_folder is declared first, so it exists before the address that points into it is set.
FileManagerBus::FileManagerBus()
    : m_address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_folder / "bus").string())
{
    // A session bus that activates no services and lets this user do anything on it.
    write_file(m_folder / "bus.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path=" + (m_folder / "bus").string() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                   "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
    // The daemon's output goes to bus.log. The socket file appears only once the daemon listens.
    m_daemon = start_process({"dbus-daemon", "--nofork", "--nosyslog", "--config-file=" + (m_folder / "bus.conf").string()},
                             m_folder / "bus.log");
    // If the daemon did not start or its socket never appeared, m_service stays empty and ready()
    // stays false.
    if (m_daemon <= 0 || !eventually([&] { return std::filesystem::exists(m_folder / "bus"); }))
        return;
    // Reads back the address m_address just put in the environment.
    m_service = std::make_unique<Service>(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
    m_ready = eventually([&] {
        const std::lock_guard lock(m_service->mutex);
        return m_service->owned;
    });
}

FileManagerBus::~FileManagerBus()
{
    // The service thread ends first so that it closes its connection while the daemon is still
    // running.
    m_service.reset();
    stop_process(m_daemon);
}

std::vector<std::string> FileManagerBus::shown_items() const
{
    // With no service, nothing was ever shown.
    if (!m_service)
        return {};
    const std::lock_guard lock(m_service->mutex);
    // Returns a copy taken under the lock, since the service thread may append at any time.
    return m_service->shown;
}

bool FileManagerBus::wait_for_shown(const std::string& uri) const
{
    // Each poll copies the URIs shown so far and looks for an exact string match.
    return eventually([&] {
        for (const std::string& shown : shown_items())
            if (shown == uri)
                return true;
        return false;
    });
}
