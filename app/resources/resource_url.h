#pragma once
// The program's resource URLs. A page reaches the pages, the style sheet and the pictures
// embedded into the program through URLs of the form "res-vl:NAME.TYPE": "res-vl:DEFAULT",
// "res-vl:COMMON-STYLES.HTML" and "res-vl:common-styles.html" all name the resource
// COMMON-STYLES of type HTML; "res-vl:icon_warning.png" names ICON_WARNING of type PNG (the
// lookup ignores case). The program and the page_shot tool answer every URL through
// load_resource_url, so both resolve each URL alike; nothing else is ever loaded.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct resource_id {
    std::wstring name;
    std::wstring type;
    bool operator==(const resource_id&) const = default;
};

// The resource a URL names, read from its first 259 characters: nothing for an empty URL and
// for one without "res-vl" (compared with case) or without a colon. The name is the text
// behind the first colon up to its last '.', the type the text behind that '.'; without one,
// or when it is "html" in any case, the type is "HTML".
std::optional<resource_id> resource_for_url(std::wstring_view url);

// Finds the bytes of a resource; nothing when there is no such resource.
using resource_lookup = std::function<std::optional<std::string>(const resource_id&)>;

// Answers a page's URL (UTF-8, as the page layer gives it): the bytes of the resource it names,
// looked up once. Nothing for a URL that names no resource, without a lookup, and nothing for
// a resource that is missing or empty.
std::optional<std::string> load_resource_url(const std::string& url, const resource_lookup& lookup);
