#pragma once
// Changes to a loaded page's tree and inline styles, with the re-styling they need.

#include <memory>
#include <string>

namespace litehtml {
class element;
class css;
}  // namespace litehtml

namespace html {

class view;

// The element's inline style with one property set, replaced or (empty value) removed.
std::string edit_inline_style(const std::string& style, const std::string& name, const std::string& value);

// Re-applies the style sheets' rules and the inline style to the element and its subtree.
void restyle(const std::shared_ptr<litehtml::element>& node);

// Replaces the element's children by the markup, styled with the page's style sheets.
void replace_children(html::view& owner, const std::shared_ptr<litehtml::element>& parent, const std::string& markup);

// Escapes text so that it reads as plain text in markup.
std::string escape_markup(const std::string& text);

}  // namespace html
