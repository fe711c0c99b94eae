/*
 * Finds how deep a page's elements nest, first by a cheap one-pass scan of the raw tags and then,
 * only when that bound is small enough, by parsing with gumbo and walking the element tree.
 * page_nests_within is the entry point: parser_may_measure gates on tag_nesting, then
 * element_depth walks gumbo's document with an explicit stack of node and depth, so deep trees
 * need no recursion. The parse output is freed before the answer is returned.
 */
#include "platform/html/nesting.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace html {
namespace {

// How far the tag count may exceed the limit before the parser is not asked: it counts
// tags closed by the parser itself as open.
constexpr int tag_count_allowance = 4;

bool is_void_element(const std::string& name) {
    static const char* const void_elements[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                                "keygen", "link", "meta", "param", "source", "track", "wbr"};
    return std::find(std::begin(void_elements), std::end(void_elements), name) != std::end(void_elements);
}

}  // namespace

int tag_nesting(std::string_view markup) {
    int depth = 0, deepest = 0;
    // The loop stops one short of the end because it reads markup[i + 1]; a '<' as the last
    // character is ignored.
    for (size_t i = 0; i + 1 < markup.size(); ++i) {
        if (markup[i] != '<') continue;
        const bool closing = markup[i + 1] == '/';
        const size_t begin = i + 1 + (closing ? 1 : 0);
        // Only a letter after "<" or "</" starts a tag, so "<!--", "< " and "<3" are skipped;
        // begin can equal size for a trailing "</".
        if (begin >= markup.size() || !std::isalpha(static_cast<unsigned char>(markup[begin]))) continue;
        size_t end = begin;
        std::string name;
        // The name is the run of letters and digits, lower-cased so "<BR>" matches "br";
        // attributes and '>' are skipped by the outer loop.
        for (; end < markup.size() && std::isalnum(static_cast<unsigned char>(markup[end])); ++end)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(markup[end])));
        // An end tag never takes depth below 0, so stray closing tags at the start do not let
        // later tags count lower.
        if (closing)
            depth = std::max(depth - 1, 0);
        else if (!is_void_element(name))
            deepest = std::max(deepest, ++depth);
        // Resumes after the name. Example: "<a><b></b><br>" reaches depth 1, then 2, back to 1,
        // and br opens nothing, so 2 is returned.
        i = end - 1;
    }
    return deepest;
}

bool parser_may_measure(std::string_view markup, int limit) {
    // With limit 512 the scan may count up to 2048 before parsing is refused.
    return tag_nesting(markup) <= tag_count_allowance * limit;
}

void walk_gumbo_elements(GumboNode* top, const std::function<void(GumboNode* node, int depth)>& visit) {
    std::vector<std::pair<GumboNode*, int>> pending{{top, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > 0) visit(node, depth);
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        // Children are pushed last to first so the first child is popped first, giving document
        // order; only element nodes are pushed, so the element union is read only for them.
        for (unsigned i = children.length; i-- > 0;) {
            auto* child = static_cast<GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT) pending.emplace_back(child, depth + 1);
        }
    }
}

int element_depth(GumboNode* top) {
    int deepest = 0;
    walk_gumbo_elements(top, [&](GumboNode*, int depth) { deepest = std::max(deepest, depth); });
    return deepest;
}

bool page_nests_within(std::string_view page, int limit) {
    if (!parser_may_measure(page, limit)) return false;
    // The root element sits at depth 1 below the document node, matching how `limit` is counted.
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    const int depth = element_depth(output->document);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return depth <= limit;
}

}  // namespace html
