#pragma once
// Whole numbers that the pages keep in element attributes as decimal text (times in
// milliseconds, the focused digit of a time field). UI thread only.

#include <string>

#include "platform/html/element.h"

// The number as wcstol reads it in base 10 (leading blanks and a sign, digits up to the first
// other character), kept within the range of int; 0 without digits.
int read_whole_number(const std::wstring& text);

// The attribute's number as read_whole_number reads it; 0 when the attribute is absent.
int read_int_attribute(const html::element& el, const std::string& name);
void write_int_attribute(const html::element& el, const std::string& name, long long number);
