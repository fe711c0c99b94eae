#include "engine/command/command_line.h"

namespace {

// Blanks of the C locale, the same for narrow and wide text: the split never depends on the
// process-wide locale, and a wide line splits exactly as its UTF-8 form would.
template <class Char>
bool is_blank(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Char>
std::vector<std::basic_string<Char>> split(const std::basic_string<Char>& line)
{
    std::vector<std::basic_string<Char>> arguments;
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    if (i == line.size())
        return arguments;

    std::basic_string<Char> current;
    bool quoted = false;
    bool empty_quote = false;  // the argument so far is a closed pair of quotes with nothing inside
    std::size_t backslashes = 0;
    for (; i < line.size(); ++i) {
        const Char c = line[i];
        if (c == '"') {
            current.append(backslashes / 2, Char('\\'));
            if (backslashes % 2 == 0) {
                empty_quote = quoted && current.empty();
                quoted = !quoted;
            } else {
                current += Char('"');
            }
            backslashes = 0;
        } else if (c == '\\') {
            ++backslashes;
        } else {
            current.append(backslashes, Char('\\'));
            backslashes = 0;
            if (is_blank(c) && !quoted) {
                arguments.push_back(std::move(current));
                current.clear();
                empty_quote = false;
                while (i + 1 < line.size() && is_blank(line[i + 1]))
                    ++i;
            } else {
                current += c;
            }
        }
    }
    current.append(backslashes, Char('\\'));
    if (!current.empty() || quoted || empty_quote)
        arguments.push_back(std::move(current));
    return arguments;
}

template <class Char>
std::basic_string<Char> quote(const std::basic_string<Char>& argument)
{
    std::basic_string<Char> quoted(1, Char('"'));
    std::size_t backslashes = 0;
    for (const Char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote itself escaped.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote are doubled too.
    quoted.append(2 * backslashes, Char('\\'));
    quoted += Char('"');
    return quoted;
}

}  // namespace

std::vector<std::string> split_command_line(const std::string& line)
{
    return split(line);
}

std::vector<std::wstring> split_command_line(const std::wstring& line)
{
    return split(line);
}

std::string quote_argument(const std::string& argument)
{
    return quote(argument);
}

std::wstring quote_argument(const std::wstring& argument)
{
    return quote(argument);
}
