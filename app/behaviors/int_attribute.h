#pragma once
// Whole numbers that the page behaviors keep in element attributes as decimal text (times in
// milliseconds, the focused digit). UI thread only.

#include <string>

#include "platform/html/element.h"

// The attribute read as a signed decimal number from its leading digits (blanks before them
// are skipped); 0 when it is absent or starts with no digits. Numbers beyond the int range
// stop at its ends.
int read_int_attribute(const html::element& el, const std::string& name);
void write_int_attribute(const html::element& el, const std::string& name, long long number);
