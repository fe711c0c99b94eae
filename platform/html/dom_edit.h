#pragma once
// Changes to a loaded page's tree and inline styles, with the re-styling they need.

#include <memory>
#include <set>
#include <string>

namespace litehtml {
class element;
class css;
}  // namespace litehtml

namespace html {

class view;

// The element's inline style with one property set, replaced or (empty value) removed.
std::string edit_inline_style(const std::string& style, const std::string& name, const std::string& value);

// Re-applies the style sheets' rules and the inline styles to the element and its subtree.
void restyle(const std::shared_ptr<litehtml::element>& node);

// Adds the names of the attributes that the sheet's selectors test ([name], [name=value],
// .class, #id) to `names`.
void add_selector_attributes(const litehtml::css& sheet, std::set<std::string>& names);

// Matches every rule of the view's style sheets against the subtree afresh and re-styles it:
// after an attribute that a selector tests has changed, rules that did not match before may
// match now (restyle() only re-applies the rules that matched at load).
void rematch_styles(html::view& owner, const std::shared_ptr<litehtml::element>& node);

// Replaces the element's children by the markup, styled with the page's style sheets.
void replace_children(html::view& owner, const std::shared_ptr<litehtml::element>& parent, const std::string& markup);

// Escapes text so that it reads as plain text in markup.
std::string escape_markup(const std::string& text);

}  // namespace html
