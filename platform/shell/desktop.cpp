/*
 * Implements the desktop interface on GLib. start spawns a program from an argument vector and,
 * when an exit callback is given, keeps the child unreaped so a child watch can report its status.
 * show_items fetches the session bus asynchronously and then calls the file manager's ShowItems. A
 * heap ShowRequest passes from one callback to the next: each takes it into a unique_ptr and
 * either frees it or releases it onward. desktop() answers the desktop set by set_desktop, else a
 * static SystemDesktop.
 */
#include "platform/shell/desktop.h"

#include "base/guarded.h"
#include "base/log.h"
#include "base/text_convert.h"

#include <gio/gio.h>
#include <sys/wait.h>

#include <exception>
#include <memory>

namespace shell {
namespace {

// How long the file manager may take to answer before the folder is opened instead.
constexpr int show_items_timeout_ms = 5000;

// Callbacks run from GLib's C frames, which nothing may unwind through.
template <class Callback, class Value>
void notify(const Callback& callback, Value value)
{
    // An empty std::function means the caller asked for no notification.
    if (!callback)
        return;
    guarded(L"shell", [&] { callback(value); });
}

void on_exited(GPid pid, gint wait_status, gpointer exited)
{
    g_spawn_close_pid(pid);
    // A normal exit passes its code through (exit 3 gives 3); a signal gives 128 plus its number
    // (SIGTERM, 15, gives 143). The Exited object belongs to the watch and is deleted by the
    // destroy notify given in start.
    notify(*static_cast<Exited*>(exited), WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status));
}

struct ShowRequest {
    std::vector<std::string> uris;
    Answered answered;
};

void on_show_items_answered(GObject* bus, GAsyncResult* result, gpointer data)
{
    // Takes back the request released in on_bus_ready, so it is freed after the answer on every
    // path.
    const std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
    // The error is not read: a timeout, a missing service and a failed call all leave reply null
    // and report false.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (reply)
        g_variant_unref(reply);
    notify(request->answered, reply != nullptr);
}

void on_bus_ready(GObject*, GAsyncResult* result, gpointer data)
{
    // Freed here when the bus cannot be had; otherwise released into the D-Bus call below.
    std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) {
        notify(request->answered, false);
        return;
    }
    // ShowItems takes the URI array and a startup id string, which is passed empty.
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& uri : request->uris)
        g_variant_builder_add(&items, "s", uri.c_str());
    // An answer that does not come within show_items_timeout_ms ends the call, and answered gets
    // false.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, show_items_timeout_ms, nullptr, on_show_items_answered,
                           request.release());
    // Drops the reference that g_bus_get_finish returned.
    g_object_unref(bus);
}

class SystemDesktop : public Desktop {
public:
    bool start(const std::vector<std::string>& argv, Exited exited) override
    {
        if (argv.empty())
            return false;
        // The pointers point into argv's strings, which outlive the call; GLib needs the vector
        // ended by a null pointer.
        std::vector<gchar*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<gchar*>(arg.c_str()));
        args.push_back(nullptr);
        // Without a watcher GLib reaps the program itself.
        const GSpawnFlags flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                           (exited ? G_SPAWN_DO_NOT_REAP_CHILD : 0));
        // The pid is asked for only when it is watched, since the watch must reap the child.
        GPid pid = 0;
        GError* error = nullptr;
        if (!g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, exited ? &pid : nullptr, &error)) {
            write_log(L"shell::start - " + narrow_to_wide(error->message));
            g_error_free(error);
            return false;
        }
        // The watch reaps the child and calls on_exited once when it ends.
        if (exited)
            g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, on_exited, new Exited(std::move(exited)),
                                   [](gpointer data) { delete static_cast<Exited*>(data); });
        return true;
    }

    void show_items(const std::vector<std::string>& uris, Answered answered) override
    {
        // The request copies the URIs, so the caller's vector may go before the answer comes.
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus_ready, new ShowRequest{uris, std::move(answered)});
    }
};

// Not owned; null means the real desktop.
Desktop* replacement = nullptr;

}  // namespace

Desktop& desktop()
{
    // Built on the first call and used whenever no replacement is set.
    static SystemDesktop system;
    return replacement ? *replacement : system;
}

void set_desktop(Desktop* desktop)
{
    replacement = desktop;
}

}  // namespace shell
