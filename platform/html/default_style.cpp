/*
 * Holds the layer's default CSS as one raw string literal. Alongside the usual HTML display rules,
 * it binds standard form elements and widget elements to the built-in widgets through the behavior
 * property. Sizes and padding here match what the widget drawing code expects. For example, the
 * 18px left padding of widget checkboxes and radios leaves room for the 13-pixel mark, while 13x13
 * inputs have the mark fill their content box.
 */
#include "platform/html/default_style.h"

namespace html {

// a[href] gets the hyperlink behavior, which raises hyperlink-click and never navigates. A select
// without size or type gets the dropdown. select[size], select[type=select] and
// widget[type=select] switch to the listed select and show their options as blocks; elsewhere,
// option and optgroup keep display:none. Popup and menu elements are hidden until shown as popups.
// Checked options and current items in menus and lists share one highlight colour. Behavior names
// used here must match the names in make_builtin_widget exactly.
const char* const default_style_sheet = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, pre, section, header, footer, nav, article, aside, figure, main, widget
{ display: block; }
head, style, script, link, meta, title, base, template, option, optgroup, popup, menu { display: none; }
html { background-color: white; color: black; }
body { margin: 8px; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, h5, h6 { font-weight: bold; margin: 1em 0; }
p { margin: 1em 0; }
b, strong { font-weight: bold; }
i, em { font-style: italic; }
pre { white-space: pre; font-family: monospace; }
hr { border: 1px inset #808080; margin: 4px 0; }
ul, ol { margin: 1em 0; padding-left: 40px; }
li { display: list-item; }
ul li { list-style-type: disc; }
ol li { list-style-type: decimal; }
menu li, select li { display: block; list-style-type: none; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; }
img { display: inline-block; }
br { display: block; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; behavior: hyperlink; }

button { display: inline-block; behavior: button; padding: 2px 6px; border: 1px solid #a0a0a0;
         background-color: #efefef; text-align: center; }
input { display: inline-block; }
input[type="button"], input[type="submit"] { behavior: button; border: 1px solid #a0a0a0; background-color: #efefef; }
input[type="checkbox"] { behavior: checkbox; width: 13px; height: 13px; }
input[type="radio"] { behavior: radio; width: 13px; height: 13px; }
widget[type="checkbox"] { behavior: checkbox; display: inline-block; padding-left: 18px; }
widget[type="radio"] { behavior: radio; display: inline-block; padding-left: 18px; }
widget[type="hslider"] { behavior: slider; height: 16px; }
input[type="decimal"], input[type="number"] { behavior: decimal; width: 60px; height: 1.4em;
         border: 1px solid #a0a0a0; background-color: white; padding: 0 2px; }
input[type="hslider"], input[type="range"] { behavior: slider; width: 120px; height: 16px; }
select { display: inline-block; behavior: dropdown-select; width: 80px; height: 1.4em;
         border: 1px solid #a0a0a0; background-color: white; padding: 0 2px; }
select[size], select[type="select"], widget[type="select"] { display: block; behavior: select; height: auto; width: auto; }
select[size] option, select[type="select"] option, widget[type="select"] option { display: block; padding: 1px 4px; }
select[size] optgroup, select[type="select"] optgroup, widget[type="select"] optgroup { display: block; }
option:checked { background-color: #3875d7; color: white; }
progress { display: inline-block; behavior: progress; width: 100px; height: 12px; }
popup, menu { background-color: white; border: 1px solid #a0a0a0; }
menu { margin: 0; padding: 0; }
menu li { padding: 2px 8px; }
menu li:current, select li:current { background-color: #3875d7; color: white; }
)css";

}  // namespace html
