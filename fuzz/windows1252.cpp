// Environment values and host names reach the code page conversion unchecked.

#include "text/windows1252.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    const std::string converted = orv::utf8ToWindows1252(utf8);
    // A character takes at least one byte in UTF-8 and at most one in the code page, so the text
    // cannot grow.
    if (converted.size() > size)
        std::abort();
    // The cast matters where char is signed: byte 0xE9 would be negative there and pass as ASCII.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && converted != utf8)
        std::abort();
    return 0;
}
