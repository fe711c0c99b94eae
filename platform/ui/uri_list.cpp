/*
 * Turns a text/uri-list into local file paths. It splits the list at newlines, trims trailing CR,
 * blanks and tabs, and skips comment lines. GLib then decodes each file: URI, and any line that
 * GLib rejects or that names another host is dropped.
 */
#include "platform/ui/uri_list.h"

#include "base/text_convert.h"

#include <glib.h>

namespace ui {
namespace {

bool is_this_host(const char* host)
{
    return !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0 || g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

}  // namespace

std::vector<std::wstring> LocalPathsFromUriList(std::string_view uri_list)
{
    std::vector<std::wstring> paths;
    std::size_t start = 0;
    while (start < uri_list.size()) {
        std::size_t end = uri_list.find('\n', start);
        if (end == std::string_view::npos)
            end = uri_list.size();
        std::string line(uri_list.substr(start, end - start));
        // Moving past the last line ends the loop, also for a list without a final newline.
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        gchar* host = nullptr;
        gchar* path = g_filename_from_uri(line.c_str(), &host, nullptr);
        if (path && is_this_host(host))
            paths.push_back(narrow_to_wide(path));
        g_free(path);
        g_free(host);
    }
    return paths;
}

}  // namespace ui
