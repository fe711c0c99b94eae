/*
 * Edits a live litehtml document. Markup is parsed with gumbo into litehtml elements that replace
 * an element's children, and style rules are re-applied after changes. replace_children rejects
 * markup that is nested too deeply, both before and after parsing, and leaves the old children in
 * place when it does. Otherwise it detaches the old children's behaviors, appends the new children
 * styled with the master sheet and then the page sheet, re-styles and initialises them, reattaches
 * behaviors and requests layout. rematch_styles clears litehtml's record of used rules, so that
 * rules which did not match before can match after a state or attribute change.
 */
#include "platform/html/dom_edit.h"

#include <gumbo.h>
#include <html.h>
#include <el_space.h>
#include <el_text.h>
#include <document.h>
#include <html_tag.h>
#include <stylesheet.h>

#include <cctype>
#include <utility>
#include <vector>

#include "platform/html/nesting.h"
#include "platform/html/view.h"

namespace html {
namespace {

// All-whitespace text gives an empty string; "  a b \n" gives "a b".
std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Unknown tags take their name from the source text, with the angle brackets stripped by gumbo and
// the letters lowercased, so "<My-Tag>" becomes "my-tag".
std::string tag_name(GumboNode* node) {
    if (node->v.element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(node->v.element.tag);
    GumboStringPiece piece = node->v.element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data, piece.length);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Recursive; it appends nothing, one element, or many word and space nodes to out. Comments and
// other node kinds are skipped. When create_element fails, the node and its whole subtree are
// dropped.
void build_nodes(litehtml::document& doc, GumboNode* node, std::vector<litehtml::element::ptr>& out) {
    auto shared_doc = doc.shared_from_this();
    if (node->type == GUMBO_NODE_ELEMENT) {
        litehtml::string_map attributes;
        const GumboVector& list = node->v.element.attributes;
        for (unsigned i = 0; i < list.length; ++i) {
            auto* attribute = static_cast<GumboAttribute*>(list.data[i]);
            attributes[attribute->name] = attribute->value;
        }
        auto made = doc.create_element(tag_name(node).c_str(), attributes);
        if (!made) return;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            std::vector<litehtml::element::ptr> inner;
            build_nodes(doc, static_cast<GumboNode*>(children.data[i]), inner);
            for (auto& child : inner) made->appendChild(child);
        }
        out.push_back(made);
    } else if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
        // Text goes through the container's split_text, which hands back separate word and
        // whitespace pieces; each becomes its own el_text or el_space node.
        doc.container()->split_text(
            node->v.text.text,
            [&](const char* word) { out.push_back(std::make_shared<litehtml::el_text>(word, shared_doc)); },
            [&](const char* space) { out.push_back(std::make_shared<litehtml::el_space>(space, shared_doc)); });
    }
}

// The rules that matched a tag when the style sheets were last applied to it; a rule that
// did not match then is never looked at again by litehtml's re-styling.
struct used_rules : litehtml::html_tag {
    // Reaches the protected member m_used_styles through a member pointer formed inside a derived
    // class, since only a derived class may name it; the pointer is then applied to a plain
    // html_tag.
    static litehtml::used_selector::vector& of(litehtml::html_tag& tag) { return tag.*(&used_rules::m_used_styles); }
};

// Clears the record on every tag in the subtree, not only on the given node.
void forget_used_rules(const litehtml::element::ptr& node) {
    if (auto* tag = dynamic_cast<litehtml::html_tag*>(node.get())) used_rules::of(*tag).clear();
    for (size_t i = 0; i < node->get_children_count(); ++i) forget_used_rules(node->get_child(static_cast<int>(i)));
}

// Walks the chain of compound selectors through m_left and skips pseudo-classes and
// pseudo-elements. "div[data-x] > span[title]:hover" adds data-x and title.
void add_attributes_of(const litehtml::css_selector& selector, std::set<std::string>& names) {
    for (const auto& attribute : selector.m_right.m_attrs)
        if (attribute.condition != litehtml::select_pseudo_class && attribute.condition != litehtml::select_pseudo_element)
            names.insert(attribute.attribute);
    if (selector.m_left) add_attributes_of(*selector.m_left, names);
}

}  // namespace

// Splits the text on ';' and keeps each "key: value" item with its parts trimmed. Items without a
// colon, with an empty key, or whose key equals name exactly are dropped. The new pair is appended
// last unless value is blank, so a blank value removes the property. ("color: red; width:5px",
// "color", "blue") gives "width:5px;color:blue;".
std::string edit_inline_style(const std::string& style, const std::string& name, const std::string& value) {
    std::vector<std::pair<std::string, std::string>> declarations;
    size_t start = 0;
    while (start < style.size()) {
        size_t end = style.find(';', start);
        std::string item = style.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t colon = item.find(':');
        if (colon != std::string::npos) {
            std::string key = trimmed(item.substr(0, colon));
            if (!key.empty() && key != name) declarations.emplace_back(key, trimmed(item.substr(colon + 1)));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!trimmed(value).empty()) declarations.emplace_back(name, trimmed(value));
    std::string joined;
    for (const auto& [key, text] : declarations) joined += key + ":" + text + ";";
    return joined;
}

void restyle(const std::shared_ptr<litehtml::element>& node) {
    if (!node) return;
    node->refresh_styles();
    // The whole subtree: a state or attribute of this element may change its descendants'
    // styles, and re-styling makes its ::before and ::after boxes anew.
    node->parse_styles();
}

// Adds to names without clearing it, so several sheets can be collected into one set.
void add_selector_attributes(const litehtml::css& sheet, std::set<std::string>& names) {
    for (const auto& selector : sheet.selectors()) add_attributes_of(*selector, names);
}

void rematch_styles(html::view& owner, const std::shared_ptr<litehtml::element>& node) {
    if (!node) return;
    forget_used_rules(node);
    // In the order of loading: the layer's own sheet, then the page's.
    node->apply_stylesheet(owner.master_styles());
    node->apply_stylesheet(owner.page_styles());
    restyle(node);
}

void replace_children(html::view& owner, const std::shared_ptr<litehtml::element>& parent, const std::string& markup) {
    auto doc = parent->get_document();
    if (!doc) return;
    // Strips a leading UTF-8 byte order mark so it does not become text.
    std::string text = markup.rfind("\xEF\xBB\xBF", 0) == 0 ? markup.substr(3) : markup;
    int parent_depth = 0;
    // The count includes the parent and all of its ancestors up to the root.
    for (auto cur = parent; cur; cur = cur->parent()) ++parent_depth;
    // Gives up before parsing when parser_may_measure rejects the text against the remaining
    // depth; the current children stay.
    if (!parser_may_measure(text, deepest_nesting - parent_depth)) return;
    GumboOptions options = kGumboDefaultOptions;
    // Parsed as a fragment inside a div, so the fragment's top-level nodes are the children of
    // output->root.
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput* output = gumbo_parse_with_options(&options, text.c_str(), text.size());
    // A second check on the depth of the parsed tree. The output is freed on this path too, and
    // the old children are kept.
    if (parent_depth + element_depth(output->root) > deepest_nesting) {
        gumbo_destroy_output(&options, output);
        return;
    }
    while (parent->get_children_count() > 0) {
        auto child = parent->get_child(0);
        // Behaviors are detached while the child is still in the tree, before removeChild.
        owner.detach_behaviors(element(child));
        parent->removeChild(child);
    }
    std::vector<litehtml::element::ptr> made;
    const GumboVector& top = output->root->v.element.children;
    for (unsigned i = 0; i < top.length; ++i) build_nodes(*doc, static_cast<GumboNode*>(top.data[i]), made);
    gumbo_destroy_output(&options, output);
    const litehtml::css& page_styles = owner.page_styles();
    for (auto& child : made) {
        // Appended before styling so selectors that involve ancestors can match. The master sheet
        // goes on before attributes are parsed and the page sheet after, the same order as in
        // rematch_styles.
        parent->appendChild(child);
        child->apply_stylesheet(owner.master_styles());
        child->parse_attributes();
        child->apply_stylesheet(page_styles);
    }
    restyle(parent);  // parses the new children with their parent
    // Each new child is initialised only after its styles are in place.
    for (auto& child : made) child->init();
    owner.attach_behaviors(element(parent));
    owner.request_layout();
}

// Replaces <, >, & and double quotes, so the result is fit for text and double-quoted attributes;
// apostrophes pass through. a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
std::string escape_markup(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace html
