// Registry multi-string values are outside input to the installer support library.

#include "core/multi_string.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    std::size_t consumed = 0;
    for (const auto& string : orv::setup::splitMultiString(value)) {
        // Each string must sit exactly where the previous one and its NUL ended: for "ab", NUL,
        // "c" the pieces are looked for at offsets 0 and 3.
        if (string.empty() || string.find('\0') != std::string::npos || value.substr(consumed, string.size()) != string)
            std::abort();
        consumed += string.size() + 1;
    }
    return 0;
}
