#include "support/id3_tag.h"

std::string id3_tag(std::size_t size)
{
    std::string tag = "ID3\x03";
    tag += std::string(2, '\0');
    for (const int shift : {21, 14, 7, 0})   // the size in four 7-bit bytes
        tag += static_cast<char>((size >> shift) & 0x7F);
    return tag + std::string(size, '\0');
}
