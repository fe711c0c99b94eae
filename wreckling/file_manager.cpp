/*
 * Shows a file in the desktop's file manager without blocking. show_in_file_manager heap-allocates
 * the file and folder URIs and asks for the session bus, and on_bus_ready then calls ShowItems for
 * the file. When the bus or the call fails, the callback opens the folder instead. The request is
 * deleted exactly once, on whichever path ends it.
 */
#include "wreckling/file_manager.h"

#include "engine/base/text_convert.h"

#include <gio/gio.h>

#include <filesystem>

namespace {

// How long ShowItems may take before the call counts as failed and the folder is opened instead.
constexpr int show_items_timeout_ms = 5000;

struct ShowRequest {
    std::string file;
    std::string folder;
};

void open_folder(const ShowRequest& request)
{
    g_app_info_launch_default_for_uri_async(request.folder.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void on_show_items_answered(GObject* source, GAsyncResult* result, gpointer data)
{
    ShowRequest* request = static_cast<ShowRequest*>(data);
    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr))
        g_variant_unref(reply);
    else
        open_folder(*request);
    delete request;
}

void on_bus_ready(GObject*, GAsyncResult* result, gpointer data)
{
    ShowRequest* request = static_cast<ShowRequest*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) {
        open_folder(*request);
        delete request;
        return;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", request->file.c_str());
    // The second argument, the startup id, is left empty.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           show_items_timeout_ms, nullptr, on_show_items_answered, request);
    g_object_unref(bus);
}

}  // namespace

std::string file_uri(const std::wstring& path)
{
    gchar* uri = g_filename_to_uri(wide_to_narrow(path).c_str(), nullptr, nullptr);
    // A path that g_filename_to_uri cannot convert gives an empty string.
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

void show_in_file_manager(const std::wstring& path)
{
    // The folder is the path's parent, also turned into a URI for the fallback.
    const std::wstring folder =
        narrow_to_wide(std::filesystem::path(wide_to_narrow(path)).parent_path().string());
    auto* request = new ShowRequest{file_uri(path), file_uri(folder)};
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus_ready, request);
}
