#include "platform/html/view.h"

#include <html.h>
#include <document.h>
#include <context.h>
#include <stylesheet.h>

#include <gumbo.h>

#include <algorithm>
#include <cstring>

#include "platform/html/default_style.h"
#include "platform/html/page_container.h"
#include "platform/html/page_element.h"
#include "platform/html/widgets/builtin.h"

namespace html {
namespace {

int cursor_of(const element& target) {
    const char* name = target.node() ? target.node()->get_style_property("cursor", true, "auto") : "auto";
    if (!std::strcmp(name, "pointer")) return cursor_hand;
    if (!std::strcmp(name, "move")) return cursor_move;
    if (!std::strcmp(name, "text")) return cursor_ibeam;
    if (!std::strcmp(name, "w-resize") || !std::strcmp(name, "e-resize") || !std::strcmp(name, "ew-resize") ||
        !std::strcmp(name, "col-resize"))
        return cursor_we_resize;
    return cursor_arrow;
}

// The texts of the page's <style> elements, in document order.
void collect_style_sheets(GumboNode* node, std::vector<std::string>& out) {
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        auto* child = static_cast<GumboNode*>(children.data[i]);
        if (node->v.element.tag == GUMBO_TAG_STYLE && child->type == GUMBO_NODE_TEXT) out.emplace_back(child->v.text.text);
        collect_style_sheets(child, out);
    }
}

std::vector<std::string> style_sheets_of(const std::string& page) {
    std::vector<std::string> sheets;
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.c_str(), page.size());
    collect_style_sheets(output->root, sheets);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return sheets;
}

bool visible(const element& el) {
    for (auto cur = el.node(); cur; cur = cur->parent())
        if (cur->skip() || cur->get_display() == litehtml::display_none) return false;
    return true;
}

// Focusable: a tabindex, or a handler that takes keys; Tab skips tabindex -1.
bool focusable(const element& el, bool by_tab) {
    if (!el || el.has_state(state_disabled) || !visible(el)) return false;
    if (auto index = el.attribute("tabindex")) return !by_tab || std::wcstol(index->c_str(), nullptr, 10) >= 0;
    auto handler = el.handler();
    return handler && (handler->subscriptions() & handle_key);
}

void collect_tab_order(const element& el, std::vector<element>& out) {
    for (const auto& child : el.children()) {
        if (focusable(child, true)) out.push_back(child);
        collect_tab_order(child, out);
    }
}

}  // namespace

view::view(int width, int height)
    : m_width(width), m_height(height), m_context(std::make_unique<litehtml::context>()),
      m_container(std::make_unique<page_container>(*this)) {
    m_context->load_master_stylesheet(default_style_sheet);
}

view::~view() { unload(); }

void view::unload() {
    // Popups go without their hidden events: nothing of the old page runs any more.
    for (const auto& shown : m_popups)
        if (auto* tag = as_page_element(shown.popup.node())) tag->popup_shown = false;
    m_popups.clear();
    if (m_document) detach_behaviors(root());
    m_posted.clear();
    m_hover = m_pressed = m_focus = m_capture = element();
    m_document.reset();
    m_page_styles.reset();
    m_page_text.clear();
    m_container->forget_pictures();
}

bool view::load(std::string_view bytes) {
    unload();
    std::string text(bytes);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    m_document = litehtml::document::createFromUTF8(text.c_str(), m_container.get(), m_context.get());
    m_page_text = std::move(text);
    if (!m_document || !m_document->root()) {
        m_document.reset();
        return false;
    }
    attach_behaviors(root());
    request_layout();
    return true;
}

element view::root() const { return m_document ? element(m_document->root()) : element(); }

std::optional<std::string> view::load_data(const std::string& url) {
    if (url.empty() || !m_load_data) return std::nullopt;
    return m_load_data(url);
}

void view::resize(int width, int height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    request_layout();
}

void view::request_layout() {
    m_needs_layout = true;
    request_paint();
}

void view::request_paint() {
    m_needs_paint = true;
    if (m_invalidate) m_invalidate();
}

void view::update_layout() {
    if (!m_document || !m_needs_layout) return;
    m_needs_layout = false;
    m_document->render(m_width);
    // litehtml gives a fixed element without a width the width of its parent; a popup
    // without one gets the width of its content instead.
    bool refit = false;
    for (auto& shown : m_popups) {
        if (!shown.fit_content || shown.fitted) continue;
        const auto& node = shown.popup.node();
        int content_width = node->render(0, 0, m_width) - node->content_margins_width();
        shown.popup.set_style_attribute("width", std::to_wstring(std::max(content_width, 0)) + L"px");
        shown.fitted = refit = true;
    }
    if (refit) {
        m_needs_layout = false;
        m_document->render(m_width);
    }
}

void view::paint(cairo_t* cr) {
    update_layout();
    m_needs_paint = false;
    if (!m_document) return;
    auto hdc = reinterpret_cast<litehtml::uint_ptr>(cr);
    litehtml::position clip(0, 0, m_width, m_height);
    cairo_save(cr);
    m_container->begin_paint(cr);
    m_document->draw(hdc, 0, 0, &clip);
    m_painting_popups = true;
    for (const auto& shown : m_popups) {
        shown.popup.node()->draw(hdc, 0, 0, &clip);
        shown.popup.node()->draw_stacking_context(hdc, 0, 0, &clip, true);
    }
    m_painting_popups = false;
    m_container->end_paint();
    cairo_restore(cr);
}

element view::element_at(int x, int y) {
    update_layout();
    if (!m_document) return {};
    for (auto shown = m_popups.rbegin(); shown != m_popups.rend(); ++shown) {
        auto box = shown->popup.location(box::border, relative_to::view);
        if (!box || !box->contains(x, y)) continue;
        auto hit = shown->popup.node()->get_element_by_point(x, y, x, y);
        return hit ? element(hit) : shown->popup;
    }
    auto hit = m_document->root()->get_element_by_point(x, y, x, y);
    return hit ? element(hit) : root();
}

std::vector<element> view::route_to(const element& target) const {
    std::vector<element> chain;
    for (element cur = target; cur;) {
        chain.push_back(cur);
        element owner = popup_owner(cur);
        // A shown popup's events go on to its owner, unless the owner lies inside it.
        cur = owner && !owner.is_ancestor_of(cur) && !cur.is_ancestor_of(owner) ? owner : cur.parent();
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

void view::set_state_chain(const element& from, unsigned state, bool on) {
    for (element cur = from; cur; cur = cur.parent()) cur.set_state(on ? state : 0, on ? 0 : state);
}

void view::update_hover(const element& target, int x, int y) {
    if (target == m_hover) return;
    std::vector<element> old_chain = m_hover ? route_to(m_hover) : std::vector<element>();
    std::vector<element> new_chain = target ? route_to(target) : std::vector<element>();
    auto contains = [](const std::vector<element>& chain, const element& el) {
        return std::find(chain.begin(), chain.end(), el) != chain.end();
    };
    m_hover = target;
    for (auto it = old_chain.rbegin(); it != old_chain.rend(); ++it) {
        if (contains(new_chain, *it)) continue;
        it->set_state(0, state_hover);
        if (auto handler = it->handler(); handler && (handler->subscriptions() & handle_mouse)) {
            mouse_params params;
            params.type = mouse_event::leave;
            params.target = *it;
            params.view_x = x;
            params.view_y = y;
            handler->on_mouse(*it, params);
        }
    }
    for (const auto& el : new_chain) {
        if (contains(old_chain, el)) continue;
        el.set_state(state_hover, 0);
        if (auto handler = el.handler(); handler && (handler->subscriptions() & handle_mouse)) {
            mouse_params params;
            params.type = mouse_event::enter;
            params.target = target;
            params.view_x = x;
            params.view_y = y;
            handler->on_mouse(el, params);
        }
    }
}

bool view::deliver_mouse(const std::vector<element>& chain, mouse_params& params) {
    auto call = [&](const std::shared_ptr<event_handler>& handler, const element& el) {
        auto box = el.location(box::content, relative_to::view);
        params.x = params.view_x - (box ? box->left : 0);
        params.y = params.view_y - (box ? box->top : 0);
        return handler->on_mouse(el, params);
    };
    params.is_sinking = true;
    for (const auto& el : chain)
        if (auto handler = el.handler(); handler && (handler->subscriptions() & handle_mouse) && call(handler, el))
            return true;
    params.is_sinking = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto handler = it->handler(); handler && (handler->subscriptions() & handle_mouse) && call(handler, *it))
            return true;
    return m_window_handler && (m_window_handler->subscriptions() & handle_mouse) && call(m_window_handler, root());
}

void view::dismiss_popups_outside(const element& target) {
    auto popups = m_popups;
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if (!it->popup.is_ancestor_of(target) && !(it->owner && it->owner.is_ancestor_of(target))) hide_popup(it->popup);
}

bool view::mouse(mouse_event type, int x, int y, unsigned buttons, int wheel_delta) {
    if (!m_document) return false;
    ++m_input_depth;
    element hit = element_at(x, y);
    for (element cur = hit; cur; cur = cur.parent())
        if (cur.has_state(state_disabled)) hit = cur.parent();
    update_hover(hit, x, y);
    element target = m_capture ? m_capture : hit;
    if (type == mouse_event::down && (buttons & main_button)) {
        dismiss_popups_outside(hit);
        for (element cur = target; cur; cur = cur.parent())
            if (focusable(cur, false)) {
                set_focus(cur, true);
                break;
            }
        set_state_chain(target, state_active, true);
        m_pressed = target;
    }
    mouse_params params;
    params.type = type;
    params.target = target;
    params.view_x = x;
    params.view_y = y;
    params.buttons = buttons;
    params.wheel_delta = wheel_delta;
    bool handled = deliver_mouse(m_capture ? std::vector<element>{m_capture} : route_to(target), params);
    if (type == mouse_event::up && m_pressed) {
        set_state_chain(m_pressed, state_active, false);
        m_pressed = element();
    }
    m_cursor = params.cursor >= 0 ? params.cursor : cursor_of(hit);
    end_of_input();
    return handled;
}

bool view::deliver_key(const std::vector<element>& chain, key_params& params) {
    params.is_sinking = true;
    for (const auto& el : chain)
        if (auto handler = el.handler(); handler && (handler->subscriptions() & handle_key) && handler->on_key(el, params))
            return true;
    params.is_sinking = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto handler = it->handler(); handler && (handler->subscriptions() & handle_key) && handler->on_key(*it, params))
            return true;
    return m_window_handler && (m_window_handler->subscriptions() & handle_key) &&
           m_window_handler->on_key(root(), params);
}

bool view::key(key_event type, int code, unsigned modifiers) {
    if (!m_document) return false;
    ++m_input_depth;
    key_params params;
    params.type = type;
    params.target = m_focus ? m_focus : root();
    params.key_code = code;
    params.modifiers = modifiers;
    bool handled = deliver_key(route_to(params.target), params);
    if (!handled && type == key_event::down && code == vk::tab) handled = move_focus(!(modifiers & shift_key));
    if (!handled && type == key_event::down && code == vk::escape && !m_popups.empty()) {
        hide_popup(m_popups.back().popup);
        handled = true;
    }
    end_of_input();
    return handled;
}

bool view::deliver_focus(const element& target, focus_params& params) {
    auto chain = route_to(target);
    params.is_sinking = true;
    for (const auto& el : chain)
        if (auto handler = el.handler(); handler && (handler->subscriptions() & handle_focus) && handler->on_focus(el, params))
            return true;
    params.is_sinking = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto handler = it->handler(); handler && (handler->subscriptions() & handle_focus) && handler->on_focus(*it, params))
            return true;
    return m_window_handler && (m_window_handler->subscriptions() & handle_focus) &&
           m_window_handler->on_focus(root(), params);
}

void view::set_focus(const element& target, bool by_mouse) {
    if (target == m_focus) return;
    ++m_input_depth;
    element old = m_focus;
    m_focus = target;
    if (old) {
        change_state(old, 0, state_focus);
        focus_params lost{false, false, old, target, by_mouse};
        deliver_focus(old, lost);
    }
    if (target) {
        change_state(target, state_focus, 0);
        focus_params got{true, false, target, old, by_mouse};
        deliver_focus(target, got);
    }
    end_of_input();
}

bool view::move_focus(bool forward) {
    std::vector<element> order;
    if (m_document) collect_tab_order(root(), order);
    if (order.empty()) return false;
    auto current = std::find(order.begin(), order.end(), m_focus);
    size_t index;
    if (current == order.end())
        index = forward ? 0 : order.size() - 1;
    else
        index = (size_t(current - order.begin()) + (forward ? 1 : order.size() - 1)) % order.size();
    set_focus(order[index]);
    return true;
}

bool view::dispatch_behavior_event(behavior_params& params) {
    ++m_input_depth;
    bool handled = false;
    auto chain = route_to(params.target);
    for (auto it = chain.rbegin(); it != chain.rend() && !handled; ++it)
        if (auto handler = it->handler(); handler && (handler->subscriptions() & handle_behavior_event))
            handled = handler->on_event(*it, params);
    if (!handled && m_window_handler && (m_window_handler->subscriptions() & handle_behavior_event))
        handled = m_window_handler->on_event(params.source, params);
    end_of_input();
    return handled;
}

bool view::dispatch_script_call(const element& target, script_call& call) {
    auto chain = route_to(target);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto handler = it->handler(); handler && handler->on_script_call(*it, call)) return true;
    return m_window_handler && m_window_handler->on_script_call(target, call);
}

void view::post(behavior_params params) {
    m_posted.push_back(std::move(params));
    if (m_input_depth == 0 && m_post_scheduler) m_post_scheduler();
}

void view::end_of_input() {
    if (--m_input_depth == 0) run_posted();
}

void view::run_posted() {
    if (m_input_depth > 0) return;
    ++m_input_depth;
    while (!m_posted.empty()) {
        behavior_params params = m_posted.front();
        m_posted.pop_front();
        dispatch_behavior_event(params);
    }
    --m_input_depth;
}

void view::show_popup(const element& popup, int x, int y, const element& owner) {
    auto* tag = as_page_element(popup.node());
    if (!tag) return;
    auto found = std::find_if(m_popups.begin(), m_popups.end(), [&](const shown_popup& p) { return p.popup == popup; });
    const bool newly_shown = found == m_popups.end();
    if (newly_shown) m_popups.push_back({popup, owner, popup.node()->get_css_width().is_predefined()});
    tag->popup_shown = true;
    const element& target = popup;
    target.set_style_attribute("position", L"fixed");
    target.set_style_attribute("display", L"inline-block");
    target.set_style_attribute("left", std::to_wstring(x) + L"px");
    target.set_style_attribute("top", std::to_wstring(y) + L"px");
    if (owner) owner.set_state(state_owns_popup, 0);
    request_layout();
    if (newly_shown) popup.send_event(popup_ready, 0, owner ? owner : popup);
}

void view::hide_popup(const element& popup) {
    auto found = std::find_if(m_popups.begin(), m_popups.end(), [&](const shown_popup& p) { return p.popup == popup; });
    if (found == m_popups.end()) return;
    element owner = found->owner;
    const bool fitted = found->fitted;
    m_popups.erase(found);
    if (auto* tag = as_page_element(popup.node())) tag->popup_shown = false;
    const element& target = popup;
    for (const char* name : {"position", "display", "left", "top"}) target.set_style_attribute(name, L"");
    if (fitted) target.set_style_attribute("width", L"");
    if (owner) owner.set_state(0, state_owns_popup);
    if (m_capture && popup.is_ancestor_of(m_capture)) m_capture = element();
    if (m_hover && popup.is_ancestor_of(m_hover)) m_hover = element();
    request_layout();
    popup.send_event(popup_dismissed, 0, owner ? owner : popup);
}

bool view::popup_shown(const element& popup) const {
    return std::any_of(m_popups.begin(), m_popups.end(), [&](const shown_popup& p) { return p.popup == popup; });
}

element view::popup_owner(const element& popup) const {
    for (const auto& shown : m_popups)
        if (shown.popup == popup) return shown.owner;
    return {};
}

void view::attach_behaviors(const element& subtree) {
    auto* tag = as_page_element(subtree.node());
    if (tag && subtree.attribute("disabled")) change_state(subtree, state_disabled, 0);
    if (tag && !tag->handler) {
        if (const char* name = subtree.node()->get_style_property("behavior", false, nullptr)) {
            std::shared_ptr<event_handler> handler = m_behavior ? m_behavior(subtree, name) : nullptr;
            if (!handler) handler = make_builtin_widget(name);
            if (handler) {
                tag->handler = handler;
                handler->attached(subtree);
            }
        }
    }
    for (const auto& child : subtree.children()) attach_behaviors(child);
}

void view::detach_behaviors(const element& subtree) {
    for (const auto& child : subtree.children()) detach_behaviors(child);
    for (auto* held : {&m_hover, &m_pressed, &m_focus, &m_capture})
        if (*held == subtree) *held = element();
    if (popup_shown(subtree)) hide_popup(subtree);
    auto* tag = as_page_element(subtree.node());
    if (tag && tag->handler) {
        auto handler = std::move(tag->handler);
        tag->handler.reset();
        handler->detached(subtree);
    }
}

const litehtml::css& view::page_styles() {
    if (!m_page_styles) {
        m_page_styles = std::make_unique<litehtml::css>();
        if (m_document) {
            for (const auto& text : style_sheets_of(m_page_text))
                m_page_styles->parse_stylesheet(text.c_str(), "", m_document, nullptr);
            m_page_styles->sort_selectors();
        }
    }
    return *m_page_styles;
}

const litehtml::css& view::master_styles() { return m_context->master_css(); }

}  // namespace html

// Fontconfig keeps its caches for the life of the process; sanitizer builds should not
// report them as leaks. Weak, so that another layer may bring its own list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
