/*
 * Gives the layer's element class its per-element state and drawing on top of litehtml's generic
 * tag. change_state flips state bits together with the matching pseudo-classes, then re-styles the
 * element and asks the owning view for a new layout. Drawing goes from draw to draw_children: draw
 * lets an attached draw handler, or the ellipsis text drawer, paint the content, and records in
 * m_children_drawn whether that covered the children so that draw_children skips them. A shown
 * popup is left out of every drawing pass unless its view is painting popups.
 */
#include "platform/html/page_element.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <document.h>

#include "base/text_convert.h"
#include "platform/html/dom_edit.h"
#include "platform/html/graphics.h"
#include "platform/html/lengths.h"
#include "platform/html/page_container.h"
#include "platform/html/view.h"

namespace html {
namespace {

// "-background-nine-part: url(picture) top right bottom left" (insets in picture pixels).
struct nine_part_style {
    std::string url;
    int insets[4] = {0, 0, 0, 0};
};

// Reads the URL between "url(" and the next ")", trims quotes and blanks from both ends, then
// reads four integers. Each integer is clamped to plus or minus largest_length. Between numbers it
// skips anything that is neither a digit nor a minus sign. It fails when there is no url(...),
// when fewer than four numbers follow, or when the URL ends up empty.
bool parse_nine_part(const char* text, nine_part_style& out) {
    if (!text) return false;
    std::string value = text;
    size_t open = value.find("url(");
    size_t close = open == std::string::npos ? open : value.find(')', open);
    if (close == std::string::npos) return false;
    out.url = value.substr(open + 4, close - open - 4);
    while (!out.url.empty() && (out.url.front() == '"' || out.url.front() == '\'' || out.url.front() == ' '))
        out.url.erase(0, 1);
    while (!out.url.empty() && (out.url.back() == '"' || out.url.back() == '\'' || out.url.back() == ' '))
        out.url.pop_back();
    const char* cursor = value.c_str() + close + 1;
    for (int& inset : out.insets) {
        char* stop = nullptr;
        inset = static_cast<int>(std::clamp<long>(std::strtol(cursor, &stop, 10), -largest_length, largest_length));
        if (stop == cursor) return false;
        cursor = stop;
        while (*cursor && (*cursor < '0' || *cursor > '9') && *cursor != '-') ++cursor;
    }
    return !out.url.empty();
}

}  // namespace

void change_state(const element& el, unsigned to_set, unsigned to_clear) {
    auto* tag = as_page_element(el.node());
    if (!tag) return;
    // New bits are the old ones minus to_clear plus to_set. For example, hover set with
    // to_set=active and to_clear=hover gives active alone, so hover's pseudo-class is switched off
    // and active's on.
    unsigned changed = (tag->state & ~to_clear) | to_set;
    if (changed == tag->state) return;
    static const std::pair<unsigned, const char*> names[] = {
        {state_hover, "hover"},     {state_active, "active"},     {state_focus, "focus"},
        {state_current, "current"}, {state_checked, "checked"}, {state_disabled, "disabled"}, {state_owns_popup, "owns-popup"}};
    // Only bits that actually flip touch their pseudo-class.
    for (const auto& [bit, name] : names)
        if ((changed ^ tag->state) & bit) tag->set_pseudo_class(name, (changed & bit) != 0);
    tag->state = changed;
    // The new pseudo-classes only take effect after the re-style, and sizes may change, so a
    // layout follows.
    restyle(el.node());
    if (html::view* owner = tag->owner_view()) owner->request_layout();
}

page_element* as_page_element(const std::shared_ptr<litehtml::element>& node) {
    return dynamic_cast<page_element*>(node.get());
}

bool page_element::is_body() const { return m_tag == "body"; }

html::view* page_element::owner_view() const {
    auto doc = get_document();
    // The document's container is taken to be this layer's page_container, which gives the owning
    // view.
    return doc ? &static_cast<page_container*>(doc->container())->owner() : nullptr;
}

bool page_element::hidden_as_popup() const {
    // Popups are painted in a separate pass. A shown popup is skipped whenever the view is not
    // painting popups.
    if (!popup_shown) return false;
    html::view* owner = owner_view();
    return owner && !owner->painting_popups();
}

void page_element::draw_background(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
    // litehtml's own background comes first, so the nine-part picture is drawn over it across the
    // border box.
    html_tag::draw_background(hdc, x, y, clip);
    nine_part_style nine;
    if (!parse_nine_part(get_style_property("-background-nine-part", false, nullptr), nine)) return;
    html::view* owner = owner_view();
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!owner || !cr) return;
    auto picture = owner->container().picture(nine.url);
    if (!picture) return;
    picture->draw_nine_part(cr, box_at(x, y, box::border), nine.insets[0], nine.insets[1], nine.insets[2], nine.insets[3]);
}

void page_element::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
    if (hidden_as_popup()) return;
    html_tag::draw(hdc, x, y, clip);
    // Reset on each draw, so a value left over from an earlier paint cannot hide the children.
    m_children_drawn = false;
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr) return;
    const rect content = box_at(x, y, box::content);
    if (handler && (handler->subscriptions() & handle_draw)) {
        draw_params params{cr, content.left, content.top, content.width, content.height};
        // The copy keeps the handler alive for the whole call, even if on_draw replaces the
        // element's handler.
        auto keep = handler;
        // Save and restore keep the handler's changes to the cairo state (clip, source, transform)
        // from reaching later drawing.
        cairo_save(cr);
        m_children_drawn = keep->on_draw(html::element(shared_from_this()), params);
        cairo_restore(cr);
        // When the handler reports that it drew the children, no ellipsis text is drawn either.
        if (m_children_drawn) return;
    }
    m_children_drawn = draw_ellipsis_text(cr, content);
}

rect page_element::box_at(int x, int y, html::box which) const {
    const litehtml::position own = clamp_box(m_pos);
    // The border box widens the content box by padding and border. For example, x=10, own.x=5 and
    // frame.left=3 give a left edge of 12.
    const litehtml::margins frame = which == box::border ? clamped_frame(*this) : litehtml::margins();
    return {clamp_length(clamp_length(x) + own.x - frame.left), clamp_length(clamp_length(y) + own.y - frame.top),
            clamp_length(own.width + frame.width()), clamp_length(own.height + frame.height())};
}

bool page_element::draw_ellipsis_text(cairo_t* cr, const rect& content) {
    const char* overflow = get_style_property("text-overflow", false, nullptr);
    const bool path = overflow && !std::strcmp(overflow, "path-ellipsis");
    // Only "ellipsis" (cut at the end) and "path-ellipsis" are handled. Any other value, or none,
    // leaves the text to litehtml.
    if (!overflow || (!path && std::strcmp(overflow, "ellipsis") != 0)) return false;
    for (const auto& child : m_children)
        if (as_page_element(child)) return false;  // only plain text is drawn this way
    litehtml::tstring text;
    get_text(text);
    draw_text_ellipsized(cr, element_text_style(html::element(shared_from_this())), narrow_to_wide(text), content,
                         path ? ellipsis::path : ellipsis::end);
    // The text is now drawn, so draw_children must not draw it a second time.
    return true;
}

void page_element::draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                                 litehtml::draw_flag flag, int zindex) {
    // Skipped for a hidden popup, and when the handler or the ellipsis text already covered the
    // children.
    if (hidden_as_popup() || m_children_drawn) return;
    html_tag::draw_children(hdc, x, y, clip, flag, zindex);
}

void page_element::draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                                         bool with_positioned) {
    if (hidden_as_popup()) return;
    html_tag::draw_stacking_context(hdc, x, y, clip, with_positioned);
}

}  // namespace html
