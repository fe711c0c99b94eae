#pragma once
// The actions of page_shot's events file that address one element by a CSS selector, to
// drive the program's behaviors as the program's views do:
//   attr SELECTOR NAME VALUE        sets an attribute (VALUE is the rest of the line)
//   state SELECTOR +NAME|-NAME...   sets or clears states: hover active focus checked disabled
//   values SELECTOR F1,F2,...       sets an array of floats as the element's value
//   send SELECTOR CODE REASON       a behavior event with the element as target and source,
//   post SELECTOR CODE REASON       sent at once or posted (numbers decimal or 0x hexadecimal)
//   focus SELECTOR                  gives the element the keyboard focus

#include <istream>
#include <string>

#include "platform/html/view.h"

bool is_element_action(const std::string& action);
// Runs the action whose word was read from `words`; false with a message in `error` for a
// line it cannot read or an element that is not there.
bool run_element_action(html::view& page, const std::string& action, std::istream& words, std::string& error);
