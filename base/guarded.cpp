#include "base/guarded.h"

#include "base/text_convert.h"

namespace {

// Handler lines are formatted into a buffer of 255 wide characters.
constexpr std::size_t longest_handler_line = 254;

}  // namespace

void log_handler_exception(const std::wstring& handler, const std::exception& error)
{
    std::wstring line = handler + L" - std::exception( " + narrow_to_wide(error.what()) + L" )";
    if (line.size() > longest_handler_line)
        line.resize(longest_handler_line);
    write_log(line);
}
