// The version record is what the system reports, including its free-form service-pack text.

#include "core/os_edition.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kFixed = 4 * 4 + 2 + 1 + 4 + 2;
    // The fixed fields need 25 bytes, and a shorter input is ignored rather than read past its
    // end.
    if (size < kFixed)
        return 0;
    orv::setup::OsEditionFacts facts;
    auto& record = facts.record;
    std::uint32_t product = 0;
    // The bytes are copied because the input has no alignment guarantee for a 32-bit read.
    std::memcpy(&record.majorVersion, data, 4);
    std::memcpy(&record.minorVersion, data + 4, 4);
    std::memcpy(&record.buildNumber, data + 8, 4);
    std::memcpy(&record.platformId, data + 12, 4);
    // The remainder keeps the platform in 0 to 3, so inputs hit small values often.
    record.platformId %= 4;
    record.majorVersion %= 8;
    std::memcpy(&record.suiteMask, data + 16, 2);
    record.productType = data[18];
    std::memcpy(&product, data + 19, 4);
    record.extended = (data[23] & 1) != 0;
    facts.servicePack6aHotfix = (data[23] & 2) != 0;
    // Without this bit the product code stays unset, which differs from a code of zero.
    if (data[23] & 4)
        facts.productCode = product;
    record.servicePack.assign(reinterpret_cast<const char*>(data + kFixed), size - kFixed);
    if (orv::setup::osEditionText(facts).empty())
        std::abort();
    return 0;
}
