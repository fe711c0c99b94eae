#include "engine/command/playlist_reader.h"

#include "base/regular_file.h"
#include "engine/command/file_name_rules.h"

#include <strings.h>

namespace {

bool ends_with_ignoring_case(const std::string& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Far more than a playlist of nothing but comments needs. A playlist is read only when it is a
// regular file, never waiting on a FIFO or a device, and only up to this size.
constexpr std::size_t largest_playlist = 1 << 20;

// One line without its comment and without the blanks around it.
std::string line_text(const std::string& line, char comment)
{
    std::string text = line.substr(0, line.find(comment));
    const std::size_t begin = text.find_first_not_of(" \t\n\v\f\r");
    if (begin == std::string::npos)
        return {};
    const std::size_t end = text.find_last_not_of(" \t\n\v\f\r");
    return text.substr(begin, end - begin + 1);
}

// A ".pls" entry is "File<number>=<name>", the key in any case.
bool is_pls_entry(const std::string& text)
{
    if (text.size() < 4 || strncasecmp(text.c_str(), "file", 4) != 0)
        return false;
    std::size_t i = 4;
    while (i < text.size() && is_space(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && is_digit(text[i]))
        ++i;
    return i > digits && i < text.size() && text[i] == '=' && i + 1 < text.size();
}

bool is_entry(const std::string& line, PlaylistKind kind)
{
    if (kind == PlaylistKind::pls)
        return is_pls_entry(line_text(line, ';'));
    return !line_text(line, '#').empty();
}

}  // namespace

PlaylistKind playlist_kind(const std::string& name)
{
    if (!name.empty() && name.front() == '|')
        return PlaylistKind::none;
    for (std::string part = name;; part.resize(part.rfind('?'))) {
        if (ends_with_ignoring_case(part, ".m3u"))
            return PlaylistKind::m3u;
        if (ends_with_ignoring_case(part, ".pls"))
            return PlaylistKind::pls;
        if (part.find('?') == std::string::npos)
            return PlaylistKind::none;
    }
}

bool is_empty_playlist(const std::string& name, PlaylistKind kind)
{
    if (looks_like_url(name))
        return false;
    const std::optional<std::string> text = read_regular_file(name, largest_playlist + 1);
    if (!text || text->size() > largest_playlist)
        return false;
    // Lines end in a line feed or a carriage return.
    std::size_t begin = 0;
    for (std::size_t end; (end = text->find_first_of("\n\r", begin)) != std::string::npos; begin = end + 1) {
        if (is_entry(text->substr(begin, end - begin), kind))
            return false;
    }
    return !is_entry(text->substr(begin), kind);
}
