// orv.ini is outside input: anyone may edit it by hand.

#include "core/ini_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line is the value to store, the rest the file it goes into.
    const auto newline = text.find('\n');
    const auto value = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    (void)orv::console::iniValue(text, "Orvalis", "Server");
    const std::string written = orv::console::withIniValue(text, "Orvalis", "Server", value);
    // A value without line breaks or NULs must read back as itself, and the rest must stay.
    if (value.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos
        && orv::console::iniValue(written, "Orvalis", "Server") != value)
        std::abort();
    if (orv::console::iniValue(written, "Other", "Key") != orv::console::iniValue(text, "Other", "Key"))
        std::abort();
    return 0;
}
