// Any bytes a value may hold: the encoding must be reversible and use only safe characters.

#include "core/scan_request.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Only the digits 0-9 and A-F are accepted, so an escape written in lower case stops the run even
// though it names the same byte.
int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    std::abort(); // lower-case or other digits are never produced
}

std::string decode(std::string_view encoded)
{
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '+') {
            bytes += ' ';
        } else if (encoded[i] == '%') {
            if (i + 2 >= encoded.size())
                std::abort();
            // The two digits make one byte: %2F gives 2 * 16 + 15 = 47, the slash.
            bytes += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            bytes += encoded[i];
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const std::string encoded = orv::trigger::encodeQueryValue(value);
    // The longest form of a byte is a percent sign and two digits, hence three characters for each
    // input byte.
    if (encoded.size() > 3 * size)
        std::abort();
    // The percent sign is missing from this list because the escapes themselves start with it.
    if (encoded.find_first_of(" &=#?/\\") != std::string::npos)
        std::abort();
    if (decode(encoded) != value)
        std::abort();
    return 0;
}
