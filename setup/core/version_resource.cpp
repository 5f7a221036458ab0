/*
 * Supplies the key names and builds the query paths for reading a file's version strings.
 */
#include "core/version_resource.h"

#include <array>
#include <cstdio>

namespace orv::setup {

std::string_view versionKeyName(int index)
{
    static constexpr std::array<std::string_view, 10> kKeys = {
        "CompanyName",      "FileDescription", "FileVersion",    "InternalName", "LegalCopyright",
        "OriginalFilename", "ProductName",     "ProductVersion", "Comments",     "LegalTrademarks"};
    // Indexes count from 1 and the array from 0, so 8 reads element 7, ProductVersion.
    if (index < 1 || index > static_cast<int>(kKeys.size()))
        return {};
    return kKeys[static_cast<std::size_t>(index - 1)];
}

std::string stringFileInfoPath(std::uint16_t language, std::uint16_t codePage, std::string_view key)
{
    // Two 16-bit values take four hexadecimal digits each, which with the terminating zero fills
    // the nine characters exactly.
    char translation[9];
    std::snprintf(translation, sizeof translation, "%04X%04X", static_cast<unsigned>(language),
                  static_cast<unsigned>(codePage));
    std::string path = "\\StringFileInfo\\";
    path += translation;
    path += '\\';
    path += key;
    return path;
}

} // namespace orv::setup
