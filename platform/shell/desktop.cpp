#include "platform/shell/desktop.h"

#include "engine/base/log.h"
#include "engine/base/text_convert.h"

#include <gio/gio.h>

namespace shell {
namespace {

// How long the file manager may take to answer before the folder is opened instead.
constexpr int show_items_timeout_ms = 5000;

class SystemDesktop : public Desktop {
public:
    bool start(const std::vector<std::string>& argv) override
    {
        if (argv.empty())
            return false;
        std::vector<gchar*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<gchar*>(arg.c_str()));
        args.push_back(nullptr);
        GError* error = nullptr;
        const gboolean started = g_spawn_async(nullptr, args.data(), nullptr,
                                               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                                               nullptr, nullptr, nullptr, &error);
        if (!started) {
            write_log(L"shell::start - " + narrow_to_wide(error->message));
            g_error_free(error);
        }
        return started;
    }

    bool show_items(const std::vector<std::string>& uris) override
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            g_error_free(error);
            return false;
        }
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        for (const std::string& uri : uris)
            g_variant_builder_add(&items, "s", uri.c_str());
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                      "org.freedesktop.FileManager1", "ShowItems",
                                                      g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                      show_items_timeout_ms, nullptr, &error);
        g_object_unref(bus);
        if (!reply) {
            g_error_free(error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }
};

Desktop* replacement = nullptr;

}  // namespace

Desktop& desktop()
{
    static SystemDesktop system;
    return replacement ? *replacement : system;
}

void set_desktop(Desktop* desktop)
{
    replacement = desktop;
}

}  // namespace shell
