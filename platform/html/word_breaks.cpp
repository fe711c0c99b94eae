#include "platform/html/word_breaks.h"

#include <html.h>
#include <el_text.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/lengths.h"

namespace html {
namespace {

bool wraps(const litehtml::element& text) {
    const litehtml::white_space mode = text.get_white_space();
    return mode == litehtml::white_space_normal || mode == litehtml::white_space_pre_line ||
           mode == litehtml::white_space_pre_wrap;
}

// Boxes that lay out lines of their own (not inline boxes, table rows or their groups).
bool holds_lines(litehtml::style_display display) {
    switch (display) {
    case litehtml::display_block:
    case litehtml::display_inline_block:
    case litehtml::display_list_item:
    case litehtml::display_table_cell:
    case litehtml::display_table_caption:
        return true;
    default:
        return false;
    }
}

// The width a line of the text has at most: from the left of the content box of the block
// that holds the text's lines to the right edge of the narrowest content box among the
// text's ancestors. (A table grows with a word too wide for its cell; the box around the
// table does not.)
int line_room(const litehtml::element& text) {
    int left = 0, right = largest_length;
    bool left_found = false;
    for (auto cur = text.parent(); cur; cur = cur->parent()) {
        if (!holds_lines(cur->get_display())) continue;
        const litehtml::position place = clamp_box(cur->get_placement());
        right = std::min(right, add_lengths(place.x, place.width));
        if (!left_found) {
            left = place.x;
            left_found = true;
        }
    }
    return add_lengths(right, -left);
}

// The characters of a UTF-8 text, each a whole code point.
std::vector<std::string> characters_of(const std::string& text) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
        pieces.push_back(text.substr(at, length));
        at += length;
    }
    return pieces;
}

// Puts the characters of the text in its place among its parent's children.
void cut_into_characters(const std::shared_ptr<litehtml::element>& text) {
    auto parent = text->parent();
    auto doc = text->get_document();
    if (!parent || !doc) return;
    std::string content;
    text->get_text(content);
    std::vector<std::shared_ptr<litehtml::element>> after;
    bool found = false;
    for (size_t i = 0; i < parent->get_children_count(); ++i) {
        auto child = parent->get_child(static_cast<int>(i));
        if (child == text) found = true;
        else if (found) after.push_back(child);
    }
    if (!found) return;
    parent->removeChild(text);
    for (const auto& child : after) parent->removeChild(child);
    for (const auto& character : characters_of(content)) {
        auto piece = std::make_shared<litehtml::el_text>(character.c_str(), doc);
        parent->appendChild(piece);
        piece->parse_styles(false);
    }
    for (const auto& child : after) parent->appendChild(child);
}

void collect_overwide(const std::shared_ptr<litehtml::element>& node, std::vector<std::shared_ptr<litehtml::element>>& out) {
    if (node->get_display() == litehtml::display_none) return;
    if (dynamic_cast<litehtml::el_text*>(node.get())) {
        std::string content;
        node->get_text(content);
        if (content.size() > 1 && wraps(*node)) {
            if (clamp_length(node->get_placement().width) > line_room(*node) && characters_of(content).size() > 1)
                out.push_back(node);
        }
        return;
    }
    for (size_t i = 0; i < node->get_children_count(); ++i) collect_overwide(node->get_child(static_cast<int>(i)), out);
}

}  // namespace

void split_after_slashes(const char* word, const std::function<void(const char*)>& on_piece) {
    std::string_view rest(word);
    for (size_t slash; (slash = rest.find('/')) != std::string_view::npos && slash + 1 < rest.size();) {
        on_piece(std::string(rest.substr(0, slash + 1)).c_str());
        rest.remove_prefix(slash + 1);
    }
    on_piece(std::string(rest).c_str());
}

bool break_overwide_words(const std::shared_ptr<litehtml::element>& root) {
    std::vector<std::shared_ptr<litehtml::element>> overwide;
    if (root) collect_overwide(root, overwide);
    for (const auto& text : overwide) cut_into_characters(text);
    return !overwide.empty();
}

}  // namespace html
