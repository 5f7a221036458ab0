#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::setup {

// The standard keys of a version resource's string table by index, 1 "CompanyName" to
// 10 "LegalTrademarks"; empty for any other index.
std::string_view versionKeyName(int index);

inline constexpr int kProductVersionKey = 8;

// The query path of a key in the string table of one translation, such as
// \StringFileInfo\040904B0\ProductVersion.
std::string stringFileInfoPath(std::uint16_t language, std::uint16_t codePage, std::string_view key);

} // namespace orv::setup
