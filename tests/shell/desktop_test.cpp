#include "platform/shell/desktop.h"
#include "platform/shell/launch.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include "engine/base/text_convert.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Waits for a child's work or a flag, bounded so that a broken test ends.
template <class Condition>
bool wait_for(Condition done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        g_usleep(10000);
    return done();
}

TEST(DesktopTest, StartsTheProgramWithTheArgumentsExactlyAsGiven)
{
    TempFolder temp;
    const auto out = temp / "arguments";
    const auto script = temp / "xdg-open";
    write_file(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + out.string() + ".new\"\nmv \"" + out.string() + ".new\" \"" +
                           out.string() + "\"\n");
    chmod(script.c_str(), 0700);
    const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", (temp.path().string() + ":" + path).c_str(), 1);

    const std::string file = (temp / "it's \"my\" $HOME `x`;\n*.mp3").string();
    EXPECT_TRUE(shell::open_with_default(narrow_to_wide(file)));
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(read_file(out), file + '\0');

    EXPECT_FALSE(shell::desktop().start({"no-such-program-anywhere"}));
    EXPECT_FALSE(shell::desktop().start({}));
    setenv("PATH", path.c_str(), 1);
}

// A private session bus, stopped by its process id.
class SessionBus {
public:
    SessionBus()
    {
        const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr};
        gint out = -1;
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                      &m_pid, nullptr, &out, nullptr, nullptr))
            return;
        char c;
        while (read(out, &c, 1) == 1 && c != '\n')
            m_address += c;
        close(out);
    }
    ~SessionBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            g_spawn_close_pid(m_pid);
        }
    }
    const std::string& address() const { return m_address; }

private:
    GPid m_pid = 0;
    std::string m_address;
};

// A file manager on its own thread and main context that records ShowItems calls.
class FakeFileManager {
public:
    explicit FakeFileManager(const std::string& address) : m_thread([this, address] { run(address); }) {}
    ~FakeFileManager()
    {
        m_stop = true;
        m_thread.join();
    }
    bool ready() const { return m_ready; }
    std::vector<std::string> items() const
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

private:
    void run(const std::string& address)
    {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable vtable{call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        const guint owner = g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                                         acquired, nullptr, this, nullptr);
        while (!m_stop)
            g_main_context_iteration(context, FALSE) || (g_usleep(1000), true);
        g_bus_unown_name(owner);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void acquired(GDBusConnection*, const gchar*, gpointer self)
    {
        static_cast<FakeFileManager*>(self)->m_ready = true;
    }

    static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakeFileManager*>(data);
        GVariantIter* uris = nullptr;
        const gchar* startup = nullptr;
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        {
            std::lock_guard lock(self->m_mutex);
            for (const gchar* uri; g_variant_iter_next(uris, "&s", &uri);)
                self->m_items.push_back(uri);
        }
        g_variant_iter_free(uris);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_items;
    std::thread m_thread;
};

TEST(DesktopTest, ShowItemsAsksTheFileManagerOnTheSessionBus)
{
    SessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // Nobody owns the name yet: no answer.
    EXPECT_FALSE(shell::desktop().show_items({"file:///tmp/x"}));

    FakeFileManager file_manager(bus.address());
    ASSERT_TRUE(wait_for([&] { return file_manager.ready(); }));
    TempFolder temp;
    const std::string file = (temp / "a b $x.mp3").string();
    EXPECT_TRUE(shell::show_in_file_manager(narrow_to_wide(file)));
    ASSERT_EQ(file_manager.items().size(), 1u);
    gchar* shown = g_filename_from_uri(file_manager.items()[0].c_str(), nullptr, nullptr);
    EXPECT_STREQ(shown, file.c_str());
    g_free(shown);
}

}  // namespace
