#pragma once
// The layer's default style sheet: the usual display of HTML elements, and the binding of
// standard elements to the built-in widgets through the `behavior` property.
//
// What pages may use beyond litehtml's CSS 2.1:
//   behavior: NAME                   a program behavior (by exact name) or a built-in widget
//   -background-nine-part: url(U) T R B L   picture U drawn as a nine-part frame over the
//                                    border box (insets in picture pixels)
//   -foreground-nine-part: ...       the same for a progress bar's filled part
//   text-overflow: ellipsis          one line of text cut with "..." (with letter-spacing)
//   :hover :active :focus :checked :disabled :owns-popup   element states
//   popup and menu elements are hidden until shown as popups.

namespace html {
extern const char* const default_style_sheet;
}
