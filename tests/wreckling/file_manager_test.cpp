/*
 * Tests how paths become file URIs and what show_in_file_manager does on a private session bus.
 * The suite setup points the XDG folders at a temporary folder whose default folder handler is a
 * script writing its arguments to a file named opened, starts a bus daemon and publishes its
 * address in the environment; teardown stops the daemon and restores the environment. Each test
 * opens its own connection to that bus and may claim the file manager's name there, recording the
 * URIs it is asked to show, while run_until pumps the default main context so calls are delivered.
 */
#include "wreckling/file_manager.h"

#include "child_process.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FileManagerTest, FileUrisPercentEncodeWhatTheUriPathCannotHold)
{
    const struct {
        const wchar_t* path;
        const char* uri;
    } cases[] = {
        {L"/home/u/.local/share/Rud/0b1e.dmp", "file:///home/u/.local/share/Rud/0b1e.dmp"},
        {L"/data home #1/Rud/crash 1#.dmp", "file:///data%20home%20%231/Rud/crash%201%23.dmp"},
        {L"/100%/a?b.dmp", "file:///100%25/a%3Fb.dmp"},
        {L"/caf\u00e9.dmp", "file:///caf%C3%A9.dmp"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(file_uri(item.path), item.uri);
}

// A private session bus, shared by the tests of this suite, with, when asked for, a file
// manager that records what it is told to show; the folder's default handler records what it
// is told to open.
class ShowInFileManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_temp = new TempFolder;
        const fs::path& temp = s_temp->path();
        // Values present before the suite are saved for teardown; names that were unset will be
        // unset again.
        for (const char* name : changed_environment)
            if (const char* value = std::getenv(name))
                s_saved_environment.emplace_back(name, value);
        // Before anything of GLib reads and keeps them.
        setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (temp / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        fs::create_directories(temp / "data" / "applications");
        fs::create_directories(temp / "config");
        // The script writes each argument on its own line to opened, in its own folder.
        write_file(temp / "open-folder", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opened\"\n");
        fs::permissions(temp / "open-folder", fs::perms::owner_all);
        // This entry handles inode/directory and mimeapps.list makes it the default, so opening a
        // folder runs the script.
        write_file(temp / "data" / "applications" / "folder-recorder.desktop",
                   "[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=\"" +
                       (temp / "open-folder").string() + "\" %u\nMimeType=inode/directory;\n");
        write_file(temp / "config" / "mimeapps.list",
                   "[Default Applications]\ninode/directory=folder-recorder.desktop\n");

        // dbus-daemon writes its address to descriptor 3, and start_process_announcing returns
        // that first line.
        s_address = start_process_announcing(
            {"dbus-daemon", "--session", "--nofork", "--print-address=3"}, s_bus_daemon);
        setenv("DBUS_SESSION_BUS_ADDRESS", s_address.c_str(), 1);
        // The process's shared session connection would end the process when the bus goes.
        s_session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (s_session)
            g_dbus_connection_set_exit_on_close(s_session, FALSE);
    }

    static void TearDownTestSuite()
    {
        // The daemon is stopped before the shared connection is released; exit on close was turned
        // off, so losing the bus does not end the test process.
        stop_process(s_bus_daemon);
        if (s_session)
            g_object_unref(s_session);
        delete s_temp;
        // Every changed name is unset first, then the saved values are put back.
        for (const char* name : changed_environment)
            unsetenv(name);
        for (const auto& [name, value] : s_saved_environment)
            setenv(name.c_str(), value.c_str(), 1);
    }

    void SetUp() override
    {
        // Without the shared connection the bus never came up, so every test stops here.
        ASSERT_NE(s_session, nullptr);
        // Removing opened ensures a file seen later was written during this test.
        fs::remove(s_temp->path() / "opened");
        fs::create_directories(m_dump.parent_path());
        write_file(m_dump, "dump");
        // A connection of its own, registered on the bus so it can own a name and serve calls;
        // closing it in TearDown frees the name for the next test.
        m_service = g_dbus_connection_new_for_address_sync(
            s_address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_service, nullptr);
    }

    void TearDown() override
    {
        if (m_service) {
            g_dbus_connection_close_sync(m_service, nullptr, nullptr);
            g_object_unref(m_service);
        }
    }

    void provide_file_manager()
    {
        static const char introspection[] =
            "<node><interface name='org.freedesktop.FileManager1'>"
            "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
            "</interface></node>";
        // Handles ShowItems by appending each URI of its first argument to the fixture's m_shown
        // and returning an empty reply; the registration below passes this fixture as self.
        static const GDBusInterfaceVTable calls = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
                GVariant* uris = g_variant_get_child_value(parameters, 0);
                gsize count = 0;
                const gchar** items = g_variant_get_strv(uris, &count);
                for (gsize i = 0; i < count; ++i)
                    static_cast<ShowInFileManagerTest*>(self)->m_shown.push_back(items[i]);
                g_free(items);
                g_variant_unref(uris);
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        // The handler runs in the main context that was the thread default here, so calls arrive
        // only while run_until iterates it.
        g_dbus_connection_register_object(m_service, "/org/freedesktop/FileManager1",
                                          node->interfaces[0], &calls, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // Claims the file manager's well-known name for this connection, so show_in_file_manager's
        // calls reach the handler above.
        GVariant* reply = g_dbus_connection_call_sync(
            m_service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

    template <class Condition>
    static bool run_until(Condition condition)
    {
        // Gives up after 30 seconds of monotonic time, handling at most one pending event and
        // sleeping 1 ms per round; the final check decides the result.
        const gint64 limit = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
        while (!condition() && g_get_monotonic_time() < limit)
            g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
        return condition();
    }

    static constexpr const char* changed_environment[] = {
        "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"};
    static inline std::vector<std::pair<std::string, std::string>> s_saved_environment;
    static inline TempFolder* s_temp = nullptr;
    static inline pid_t s_bus_daemon = -1;
    static inline std::string s_address;
    static inline GDBusConnection* s_session = nullptr;

    GDBusConnection* m_service = nullptr;
    std::vector<std::string> m_shown;
    // Built from s_temp, so a fixture can exist only after SetUpTestSuite made it; the blank and #
    // exercise the URI escaping.
    const fs::path m_dump = s_temp->path() / "data home #1" / "Rud" / "crash 1#.dmp";
    const fs::path m_opened = s_temp->path() / "opened";
};

TEST_F(ShowInFileManagerTest, TheFileManagerShowsTheDumpByItsUri)
{
    provide_file_manager();
    show_in_file_manager(m_dump.wstring());
    ASSERT_TRUE(run_until([&] { return !m_shown.empty(); }));
    // Exactly one URI, the dump's, and the folder handler did not run.
    EXPECT_EQ(m_shown, std::vector<std::string>{file_uri(m_dump.wstring())});
    EXPECT_FALSE(fs::exists(m_opened));
}

TEST_F(ShowInFileManagerTest, WithoutAFileManagerTheDumpsFolderOpens)
{
    show_in_file_manager(m_dump.wstring());
    // Waits for content as well, since the file may exist before the script has written to it.
    ASSERT_TRUE(run_until([&] { return fs::exists(m_opened) && !read_file(m_opened).empty(); }));
    // GIO hands a local folder to the handler as a path or as a URI.
    EXPECT_THAT(read_file(m_opened),
                testing::AnyOf(m_dump.parent_path().string() + "\n",
                               file_uri(m_dump.parent_path().wstring()) + "\n"));
}

}  // namespace
