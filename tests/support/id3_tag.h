#pragma once
// An ID3v2 tag, as taggers write them before an MP3's first frame: a header and `size` bytes.

#include <cstddef>
#include <string>

std::string id3_tag(std::size_t size);
