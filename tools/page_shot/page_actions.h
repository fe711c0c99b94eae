#pragma once
// The actions of page_shot's events file, one a line, run against a view:
//   move X Y | down X Y | up X Y | click X Y | dblclick X Y | wheel X Y N
//   key NAME (a virtual-key name: TAB, LEFT, 0, A, F5, ...) | char C
//   shot FILE.png | rect SELECTOR
//   attr | state | values | send | post | focus (element_actions.h)

#include <ostream>
#include <string>

#include "platform/html/view.h"

// Runs one line; false (with a message in `error`) for a line it cannot read.
bool run_page_action(html::view& page, const std::string& line, std::ostream& out, std::string& error);

// Prints "rect <selector> <x> <y> <width> <height>" (border box, view-relative) or
// "rect <selector> none".
void print_rect(html::view& page, const std::string& selector, std::ostream& out);

// Paints the view off-screen when it asked for a repaint, as a window's main loop does
// between two inputs (behaviors place some of their zones while drawing).
void repaint_if_needed(html::view& page);

// Paints the view into a PNG file; false when it cannot be written.
bool write_picture(html::view& page, const std::string& path);

// The virtual-key code of a name, or -1.
int virtual_key_code(const std::string& name);
