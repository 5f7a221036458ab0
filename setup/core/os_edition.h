#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv::setup {

// The operating system's version record as the system fills it. The details after the
// service-pack text exist only when the extended record could be read.
struct OsVersionRecord {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    std::string servicePack;
    bool extended = false;
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 0;
};

// What the edition line needs beyond the record: the product code the system reports for
// major version 6 (nullopt when it can't be had), and whether the hotfix key that marks
// Service Pack 6a of NT 4.0 is present.
struct OsEditionFacts {
    OsVersionRecord record;
    std::optional<std::uint32_t> productCode;
    bool servicePack6aHotfix = false;
};

inline constexpr const char* kUnknownOs = "Unknown OS";

// One line naming the Windows version, edition, service pack and build.
std::string osEditionText(const OsEditionFacts& facts);

} // namespace orv::setup
