#pragma once
// The element class the layer gives most tags: litehtml's generic tag plus the layer's
// per-element state (states, attached handler) and drawing (nine-part backgrounds, text
// ellipsis at the end or, with "text-overflow: path-ellipsis", before a path's last
// component, the handler's own drawing, popups kept out of the page's painting).

#include <html.h>
#include <html_tag.h>

#include <memory>

#include "platform/html/events.h"

namespace html {

class view;

class page_element : public litehtml::html_tag {
public:
    explicit page_element(const std::shared_ptr<litehtml::document>& doc) : html_tag(doc) {}

    bool is_body() const override;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
    void draw_background(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                       litehtml::draw_flag flag, int zindex) override;
    void draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                               bool with_positioned) override;

    unsigned state = 0;
    std::shared_ptr<event_handler> handler;
    bool popup_shown = false;
    void remove_attribute(const std::string& name) { m_attrs.erase(name); }

    html::view* owner_view() const;

private:
    bool hidden_as_popup() const;
    // The box when drawn at the offset (x, y), its lengths clamped.
    rect box_at(int x, int y, html::box which) const;
    bool draw_ellipsis_text(cairo_t* cr, const rect& content);

    bool m_children_drawn = false;
};

// Sets and clears state bits and the pseudo-classes that show them, then re-styles the
// element. The focus state is the view's to give: element::set_state goes through it.
void change_state(const element& el, unsigned to_set, unsigned to_clear);

// The layer's element class of a litehtml element, or null for the few tags litehtml keeps.
page_element* as_page_element(const std::shared_ptr<litehtml::element>& node);

}  // namespace html
