/*
 * Tests how the shell starts programs and shows files on Linux. open_with_default and
 * desktop().start spawn processes, and a started program's exit status reaches its callback only
 * once the main context runs. show_in_file_manager asks the session bus's FileManager1 owner to
 * show the file's URI; when nobody owns that name, it opens the file's folder with xdg-open
 * instead. The fakes work together: RecordingProgram puts a script first on PATH that records its
 * arguments, SessionBus runs a private dbus-daemon, and FakeFileManager owns the name on that
 * daemon. run_until drives the main loop until a condition holds.
 */
#include "platform/shell/desktop.h"
#include "platform/shell/launch.h"
#include "support/main_loop.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include "base/text_convert.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A program of the given name first on PATH that records its arguments, each ended by a NUL,
// in "<name>.arguments" beside it.
class RecordingProgram {
public:
    // m_record is built before m_path because of their declaration order. PATH gets the temporary
    // folder put in front; an unset PATH gives the folder followed by a bare colon.
    RecordingProgram(const TempFolder& temp, const std::string& name)
        : m_record(temp / (name + ".arguments")),
          m_path("PATH", temp.path().string() + ":" + (getenv("PATH") ? getenv("PATH") : ""))
    {
        const fs::path program = temp / name;
        // The script writes to a ".new" file and then renames it, so ran() sees the record only
        // when it is complete. printf ends each argument with a NUL byte.
        write_file(program, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + m_record.string() + ".new\"\nmv \"" +
                                m_record.string() + ".new\" \"" + m_record.string() + "\"\n");
        // owner_all makes the script executable, which it must be to be found on PATH.
        fs::permissions(program, fs::perms::owner_all);
    }
    bool ran() const { return fs::exists(m_record); }
    std::string arguments() const { return read_file(m_record); }

private:
    fs::path m_record;
    ScopedEnv m_path;
};

TEST(DesktopTest, StartsTheProgramWithTheArgumentsExactlyAsGiven)
{
    TempFolder temp;
    const RecordingProgram xdg_open(temp, "xdg-open");

    // The name contains quotes, $, backticks, a semicolon, a newline and an asterisk. Receiving it
    // back verbatim proves it was passed as one argument and never through a shell.
    const std::string file = (temp / "it's \"my\" $HOME `x`;\n*.mp3").string();
    EXPECT_TRUE(shell::open_with_default(narrow_to_wide(file)));
    ASSERT_TRUE(run_until([&] { return xdg_open.ran(); }));
    // A single argument is recorded as the path followed by exactly one NUL.
    EXPECT_EQ(xdg_open.arguments(), file + '\0');

    // A program not on PATH and an empty argument list both make start report failure.
    EXPECT_FALSE(shell::desktop().start({"no-such-program-anywhere"}, {}));
    EXPECT_FALSE(shell::desktop().start({}, {}));
}

TEST(DesktopTest, AStartedProgramsExitStatusArrivesOnTheMainContext)
{
    const struct {
        const char* script;
        int exit_status;
    } cases[] = {
        {"exit 0", 0},
        {"exit 4", 4},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.script);
        std::optional<int> status;
        ASSERT_TRUE(shell::desktop().start({"sh", "-c", item.script}, [&](int exit_status) { status = exit_status; }));
        // The callback must not run inside start(); it is only called from the main context.
        EXPECT_FALSE(status) << "before the main context ran";
        ASSERT_TRUE(run_until([&] { return status.has_value(); }));
        EXPECT_EQ(*status, item.exit_status);
    }
}

// A private session bus, stopped by its process id.
class SessionBus {
public:
    SessionBus()
    {
        // --print-address=1 writes the bus address to standard output, ended by a newline.
        const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr};
        gint out = -1;
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                      &m_pid, nullptr, &out, nullptr, nullptr))
            return;
        char c;
        // Reads one byte at a time up to the newline or the end of the pipe. If the spawn fails,
        // the address stays empty, and the test asserts on that.
        while (read(out, &c, 1) == 1 && c != '\n')
            m_address += c;
        close(out);
    }
    ~SessionBus()
    {
        if (m_pid > 0) {
            // Stops the daemon only if it was spawned, then releases the pid through GLib.
            kill(m_pid, SIGTERM);
            g_spawn_close_pid(m_pid);
        }
    }
    const std::string& address() const { return m_address; }

private:
    GPid m_pid = 0;
    std::string m_address;
};

// A file manager on its own connection to the bus that records what it is told to show;
// it answers from the main context.
class FakeFileManager {
public:
    explicit FakeFileManager(const std::string& address)
    {
        // The test opens its own connection, separate from the process's shared one, so the fake's
        // name and handler sit on a second client of the private bus.
        m_connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!m_connection)
            return;
        // The vtable is static so it outlives the registration; it handles only method calls.
        static const GDBusInterfaceVTable calls{record, nullptr, nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
            nullptr);
        // Registered with this as user data, so record() reaches this object. That is why copying
        // is deleted.
        g_dbus_connection_register_object(m_connection, "/org/freedesktop/FileManager1", node->interfaces[0], &calls,
                                          this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // 4: do not queue; the name is free on a private bus.
        GVariant* reply = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        // ready is true when RequestName returned any reply; the reply's value is not checked.
        m_ready = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
    }
    ~FakeFileManager()
    {
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
    }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    bool ready() const { return m_ready; }
    const std::vector<std::string>& items() const { return m_items; }

private:
    static void record(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self)
    {
        // The first argument has type "as". g_variant_get_strv returns an array of borrowed
        // strings, so each string is copied before the array alone is freed.
        GVariant* uris = g_variant_get_child_value(parameters, 0);
        gsize count = 0;
        const gchar** items = g_variant_get_strv(uris, &count);
        for (gsize i = 0; i < count; ++i)
            static_cast<FakeFileManager*>(self)->m_items.push_back(items[i]);
        g_free(items);
        g_variant_unref(uris);
        // An empty reply tells the caller that ShowItems succeeded.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* m_connection = nullptr;
    bool m_ready = false;
    std::vector<std::string> m_items;
};

TEST(DesktopTest, TheFileManagerShowsTheFileByItsUriElseItsFolderOpens)
{
    SessionBus bus;
    // An empty address means dbus-daemon could not be started or printed nothing.
    ASSERT_FALSE(bus.address().empty());
    const ScopedEnv bus_address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // The process's shared connection would end the process when the bus goes.
    const std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> session(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), g_object_unref);
    ASSERT_NE(session, nullptr);
    g_dbus_connection_set_exit_on_close(session.get(), FALSE);
    TempFolder temp;
    const RecordingProgram xdg_open(temp, "xdg-open");
    // The space, '#' and '$' must be escaped in the URI and survive decoding back to the path.
    const fs::path file = temp / "data home #1" / "crash 1# $x.dmp";
    std::optional<bool> shown;
    const auto record = [&](bool result) { shown = result; };

    // Nobody owns the name yet: no answer, and the folder opens instead.
    shell::desktop().show_items({"file:///tmp/x"}, record);
    ASSERT_TRUE(run_until([&] { return shown.has_value(); }));
    EXPECT_FALSE(*shown);
    shown.reset();
    shell::show_in_file_manager(file.wstring(), record);
    // Falling back to xdg-open on the parent folder still counts as shown.
    ASSERT_TRUE(run_until([&] { return shown.has_value() && xdg_open.ran(); }));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(xdg_open.arguments(), file.parent_path().string() + '\0');

    // The record is removed so that ran() now tells whether xdg-open was started again.
    fs::remove(temp / "xdg-open.arguments");
    const FakeFileManager file_manager(bus.address());
    ASSERT_TRUE(file_manager.ready());
    shown.reset();
    shell::show_in_file_manager(file.wstring(), record);
    ASSERT_TRUE(run_until([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(file_manager.items(), std::vector<std::string>{shell::file_uri(file.wstring())});
    gchar* shown_path = g_filename_from_uri(file_manager.items().at(0).c_str(), nullptr, nullptr);
    // Decoding the URI the fake received gives back exactly the original path.
    EXPECT_STREQ(shown_path, file.c_str());
    g_free(shown_path);
    // Once the file manager answered, the folder was not also opened.
    EXPECT_FALSE(xdg_open.ran());
}

}  // namespace
