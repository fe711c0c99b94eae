#pragma once
// The program's exception type. It carries no data of its own: the message and the throw
// location travel as error information attached through boost::exception.

#include <boost/current_function.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

#include <exception>
#include <string>

struct tag_common;
struct tag_throw_function;
struct tag_throw_file;
struct tag_throw_line;

using errinfo_common = boost::error_info<tag_common, std::wstring>;
using errinfo_throw_function = boost::error_info<tag_throw_function, const char*>;
using errinfo_throw_file = boost::error_info<tag_throw_file, const char*>;
using errinfo_throw_line = boost::error_info<tag_throw_line, int>;

class vl_error : public virtual std::exception, public virtual boost::exception {
public:
    // The attached message, or an empty text.
    virtual std::wstring message() const;
    // "Function: %s\nFile: %s\nLine: %d", with "N/A" and -1 for missing items.
    virtual std::wstring location() const;
    // Catchers that only know std::exception see this fixed text, never the message.
    const char* what() const noexcept override;
};

// Throws a vl_error with the given wide message and the location of the throw.
#define VL_THROW(message_text)                                                              \
    throw ::vl_error() << ::errinfo_common(message_text)                                    \
                       << ::errinfo_throw_function(BOOST_CURRENT_FUNCTION)                  \
                       << ::errinfo_throw_file(__FILE__) << ::errinfo_throw_line(__LINE__)
