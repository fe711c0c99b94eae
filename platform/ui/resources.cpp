/*
 * Keeps the registered tables of embedded files in a function-local vector, so registration from
 * static initialisers in other sources finds it constructed. FindResource scans the tables in
 * registration order, each up to its null-named end, and returns the first entry whose name and
 * type match.
 */
#include "platform/ui/resources.h"

#include <vector>

namespace ui {
namespace {

std::vector<const EmbeddedResource*>& tables()
{
    static std::vector<const EmbeddedResource*> registered;
    return registered;
}

bool same_text(std::wstring_view wanted, const char* stored)
{
    std::size_t i = 0;
    for (; i < wanted.size(); ++i) {
        wchar_t c = wanted[i];
        // Only ASCII a to z fold to upper case; any other character must match the stored byte
        // exactly.
        if (c >= L'a' && c <= L'z')
            c = c - L'a' + L'A';
        if (stored[i] == '\0' || static_cast<wchar_t>(static_cast<unsigned char>(stored[i])) != c)
            return false;
    }
    return stored[i] == '\0';
}

}  // namespace

bool RegisterResources(const EmbeddedResource* table)
{
    tables().push_back(table);
    return true;
}

std::optional<std::span<const unsigned char>> FindResource(std::wstring_view name, std::wstring_view type)
{
    for (const EmbeddedResource* table : tables()) {
        for (const EmbeddedResource* entry = table; entry->name; ++entry) {
            if (same_text(name, entry->name) && same_text(type, entry->type))
                return std::span<const unsigned char>(entry->data, entry->size);
        }
    }
    return std::nullopt;
}

}  // namespace ui
