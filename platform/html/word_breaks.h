#pragma once
// Where text may break besides its blanks: after each "/" (so that paths wrap at their
// folders), and anywhere in a word that is wider than the box it must fit in.

#include <functional>
#include <memory>

namespace litehtml { class element; }

namespace html {

// Cuts a word into the pieces that end at each "/" (the last piece may end without one).
void split_after_slashes(const char* word, const std::function<void(const char*)>& on_piece);

// After a layout: every word (outside white-space nowrap and pre) wider than a whole line of
// the box it must fit in is cut into its characters, so the next layout breaks it where its
// line ends. Answers whether it cut any; the page then needs
// laying out again.
bool break_overwide_words(const std::shared_ptr<litehtml::element>& root);

}  // namespace html
