#pragma once
// How deep a page's elements nest. litehtml walks its element tree recursively and the HTML
// parser's work grows with the square of the depth, so pages and markup that nest deeper
// than deepest_nesting are refused before either of them sees the text.

#include <gumbo.h>

#include <functional>
#include <string_view>

namespace html {

inline constexpr int deepest_nesting = 512;

// Whether the elements of the page nest at most `limit` deep (the root element is at 1).
bool page_nests_within(std::string_view page, int limit);

// An upper bound for how deep the markup's tags nest, read from the tags alone in one pass:
// an end tag closes, a void element does not open. Tags the parser closes by itself (<li>,
// <p>) count as still open, so it counts high; elements the parser adds count low.
int tag_nesting(std::string_view markup);

// Whether the tags are shallow enough for the parser to measure their real depth quickly.
bool parser_may_measure(std::string_view markup, int limit);

// Visits the element nodes below `top` in document order with their depth (top's children
// at 1), without recursion.
void walk_gumbo_elements(GumboNode* top, const std::function<void(GumboNode* node, int depth)>& visit);

// How deep the element nodes below `top` nest (0 when it has none).
int element_depth(GumboNode* top);

}  // namespace html
