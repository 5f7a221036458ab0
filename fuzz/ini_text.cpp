// orv.ini is outside input: anyone may edit it by hand, in any editor and encoding.

#include "core/ini_text.h"
#include "text/windows1252.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first line is the value to store, the rest the file's bytes it goes into.
    const auto newline = bytes.find('\n');
    // What the program stores is valid UTF-8, as its texts are.
    const std::string value = orv::windows1252ToUtf8(bytes.substr(0, newline));
    bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);

    // The file as it is read, whatever its encoding, is written back byte for byte when nothing
    // changes; only text Windows-1252 lacks changes an 8-bit file, into UTF-16.
    const auto ini = orv::console::decodedIni(bytes);
    const std::string same = orv::console::encodedIni(ini);
    if (orv::console::decodedIni(same).text != ini.text)
        std::abort();
    const auto text = ini.text;
    (void)orv::console::iniValue(text, "Orvalis", "Server");
    (void)orv::console::iniKeys(text, "Orvalis");

    auto changed = ini;
    changed.text = orv::console::withIniValue(text, "Orvalis", "Server", value);
    const auto reread = orv::console::decodedIni(orv::console::encodedIni(changed));
    // A value without line breaks or NULs must read back as itself, and the rest must stay.
    if (reread.text != changed.text)
        std::abort();
    if (value.find_first_of(std::string_view("\r\0", 2)) == std::string::npos
        && orv::console::iniValue(reread.text, "Orvalis", "Server") != value)
        std::abort();
    if (orv::console::iniValue(reread.text, "Other", "Key") != orv::console::iniValue(text, "Other", "Key"))
        std::abort();
    return 0;
}
