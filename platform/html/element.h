#pragma once
// A shared handle to one element of a loaded page. An empty handle is valid to use: reads
// answer nothing, writes do nothing. Handles keep the element alive, not its page's view:
// use them while the view exists.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace litehtml { class element; }

namespace html {

class event_handler;
class value;
class view;

// Element states; the layer shows them to style sheets as the pseudo-classes in brackets.
enum element_state : unsigned {
    state_hover = 0x2,          // :hover
    state_active = 0x4,         // :active
    state_focus = 0x8,          // :focus
    state_current = 0x20,       // :current (the marked item of an open popup list)
    state_checked = 0x40,       // :checked
    state_disabled = 0x80,      // :disabled
    state_owns_popup = 0x10000, // :owns-popup
};

struct rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(int x, int y) const { return x >= left && x < right() && y >= top && y < bottom(); }
    bool operator==(const rect&) const = default;
};

enum class box { content, border };
enum class relative_to { root, view };

class element {
public:
    element() = default;
    explicit element(std::shared_ptr<litehtml::element> node);

    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const element& other) const { return m_node == other.m_node; }
    const std::shared_ptr<litehtml::element>& node() const { return m_node; }

    // Tree.
    element root() const;
    element parent() const;
    std::vector<element> children() const;  // element children only: no text, no ::before or ::after
    std::string tag() const;
    bool is_ancestor_of(const element& other) const;  // also true for other == *this
    // First element in document order below this one (this one excluded) whose attribute
    // `name` equals `text` exactly.
    element find_first(const std::string& name, const std::wstring& text) const;
    std::vector<element> select_all(const std::string& css_selector) const;
    element select_first(const std::string& css_selector) const;
    // Nearest ancestor-or-self matching the selector.
    element closest(const std::string& css_selector) const;

    // Attributes.
    std::optional<std::wstring> attribute(const std::string& name) const;
    std::wstring attribute_or(const std::string& name, const std::wstring& fallback) const;
    // Setting or removing an attribute that a selector of the page tests re-styles the page
    // as the changed attribute asks; "style" re-styles the element.
    void set_attribute(const std::string& name, const std::wstring& text) const;
    void remove_attribute(const std::string& name) const;

    // Computed style property, unknown and dashed ones included; nothing when not set.
    std::optional<std::wstring> style_attribute(const std::string& name) const;
    // Sets (or, with an empty text, removes) one property of the element's own style; the
    // page is re-styled, laid out again and repainted.
    void set_style_attribute(const std::string& name, const std::wstring& text) const;

    std::wstring inner_text() const;
    void set_inner_text(const std::wstring& text) const;
    // Replaces the children by the given markup (UTF-8, a byte-order mark is skipped). Markup
    // that would nest the page deeper than deepest_nesting (nesting.h) is refused: the
    // children stay as they were.
    void set_inner_html(const std::string& markup) const;

    unsigned state() const;
    bool has_state(unsigned bits) const { return (state() & bits) == bits; }
    void set_state(unsigned to_set, unsigned to_clear) const;

    // Nothing when the element or an ancestor is hidden (display: none) or no page is laid out.
    std::optional<rect> location(box which, relative_to origin) const;
    // Asks for a repaint of the element.
    void refresh() const;

    value get_value() const;
    void set_value(const value& data) const;

    // Events addressed to this element: sent runs the handlers now and answers whether one
    // handled it; posted runs them after the current handler has returned.
    bool send_event(unsigned code, unsigned reason = 0, const element& source = {}) const;
    void post_event(unsigned code, unsigned reason = 0, const element& source = {}) const;
    bool call_script(const std::string& name, std::vector<value> arguments, value* result = nullptr) const;

    // Mouse capture: both phases of every mouse event go to this element until released.
    void set_capture() const;
    static void release_capture(const element& any_of_the_page);

    // Shows this element as a popup whose top left lies at the view point (x, y), drawn
    // above the page; `owner` (by default the parent) gets the owns-popup state while it is
    // shown, and the popup's events go on to it.
    void show_popup_at(int x, int y, const element& owner = {}) const;
    void hide_popup() const;
    bool is_popup_shown() const;

    // The behavior or built-in widget attached to the element, if any.
    std::shared_ptr<event_handler> handler() const;

    // The view the element's page belongs to, or null.
    html::view* owner_view() const;

private:
    // Re-styles what the change of the attribute may restyle and asks for a repaint.
    void attribute_changed(const std::string& name) const;

    std::shared_ptr<litehtml::element> m_node;
};

// Visits the elements of a subtree in document order, `top` first, without recursion, so any
// depth of nesting is walked. A visit answering false ends the walk. An element's children
// are read after its visit, which may change them.
void walk_elements(const element& top, const std::function<bool(const element&)>& visit);

}  // namespace html
