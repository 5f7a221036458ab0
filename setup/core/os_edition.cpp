/*
 * Turns a Windows version record into one readable line. osEditionText chooses by platform id: the
 * 95/98 family gets a fixed name, while NT systems get a base name, an edition derived from
 * product type and suite bits, the service pack and the build. For major version 6, a product code
 * replaces name and edition with a table entry. The functions work only on the facts passed in and
 * query nothing themselves.
 */
#include "core/os_edition.h"

#include "text/ascii.h"

#include <algorithm>
#include <string_view>

namespace orv::setup {
namespace {

constexpr std::uint32_t kPlatformWin32s = 0;
constexpr std::uint32_t kPlatformWindows = 1;
constexpr std::uint32_t kPlatformNt = 2;

constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint8_t kServer = 3;

// Each is one bit of the suite mask. Several can be set at once, so the order of the tests below
// matters.
constexpr std::uint16_t kSuiteEnterprise = 0x0002;
constexpr std::uint16_t kSuiteDatacenter = 0x0080;
constexpr std::uint16_t kSuitePersonal = 0x0200;
constexpr std::uint16_t kSuiteBlade = 0x0400;

constexpr std::uint32_t kUnlicensedProduct = 0xABCDABCD;

// Product codes 0 to 41 in order; empty entries are codes that have no text.
constexpr std::string_view kEditions[] = {
    "Vista Undefined product",
    "Vista Ultimate Edition",
    "Vista Home Basic Edition",
    "Vista Home Premium Edition",
    "Vista Enterprise Edition",
    "Vista Home Basic Edition",
    "Vista Business Edition",
    "Server 2008 Standard Edition (full installation)",
    "Server 2008 Datacenter Edition (full installation)",
    "Small Business Server 2008",
    "Server 2008 Enterprise Edition (full installation)",
    "Vista Starter Edition",
    "Server 2008 Datacenter Edition (core installation)",
    "Server 2008 Standard Edition (core installation)",
    "Server 2008  Enterprise Edition (core installation)",
    "Server 2008 Enterprise Edition for Itanium-based Systems",
    "Vista Business Edition",
    "Web Server 2008 Edition",
    "Cluster Server 2008 Edition",
    "Vista Home Server Edition",
    "Storage Server 2008 Express Edition",
    "Storage Server 2008 Standard Edition",
    "Storage Server 2008 Workgroup Edition",
    "Storage Server 2008 Enterprise Edition",
    "Server 2008 for Small Business Edition",
    "Small Business Server 2008 Premium Edition",
    "Vista Home Premium Edition",
    "Vista Enterprise Edition",
    "Vista Ultimate Edition",
    "Web Server 2008 Edition (core installation)",
    "Essential Business Server 2008 Management Server",
    "Essential Business Server 2008 Security Server",
    "Essential Business Server 2008 Messaging Server",
    "",
    "",
    "",
    "Server 2008 Standard Edition without Hyper-V (full installation)",
    "Server 2008 Datacenter Edition without Hyper-V (full installation)",
    "Server 2008 Enterprise Edition without Hyper-V (full installation)",
    "Server 2008 Datacenter Edition without Hyper-V (core installation)",
    "Server 2008 Standard Edition without Hyper-V (core installation)",
    "Server 2008 Enterprise Edition without Hyper-V (core installation)",
};

// The unlicensed code lies far beyond the table, so it needs its own test. Codes from 42 up give
// an empty text, just like the blank entries 33 to 35.
std::string_view editionOfProduct(std::uint32_t code)
{
    if (code == kUnlicensedProduct)
        return "Vista Unlicensed product";
    return code < std::size(kEditions) ? kEditions[code] : std::string_view();
}

bool has(std::uint16_t suiteMask, std::uint16_t bit)
{
    return (suiteMask & bit) != 0;
}

std::string windowsFamilyText(const OsVersionRecord& record)
{
    // The second character of the service-pack text marks the second releases of 95 and 98.
    const char marker = record.servicePack.size() > 1 ? record.servicePack[1] : '\0';
    // A 4.0 record with the text " B" has 'B' at index 1 and becomes OSR2. A text shorter than two
    // characters leaves the marker zero and gives the plain name.
    if (record.majorVersion == 4 && record.minorVersion == 0)
        return marker == 'B' || marker == 'C' ? "Microsoft Windows 95 OSR2" : "Microsoft Windows 95";
    if (record.majorVersion == 4 && record.minorVersion == 10)
        return marker == 'A' ? "Microsoft Windows 98 SE" : "Microsoft Windows 98";
    if (record.majorVersion == 4 && record.minorVersion == 90)
        return "Microsoft Windows Millennium Edition";
    return kUnknownOs;
}

// Version 4.0 and other pairs not listed fall through to the NT name. For major version 6 that is
// provisional: ntText overwrites it when there is a product code.
std::string ntBaseName(const OsVersionRecord& record)
{
    if (record.majorVersion == 5 && record.minorVersion == 2)
        return "Microsoft Windows Server 2003";
    if (record.majorVersion == 5 && record.minorVersion == 1)
        return "Microsoft Windows XP";
    if (record.majorVersion == 5 && record.minorVersion == 0)
        return "Microsoft Windows 2000";
    return "Microsoft Windows NT";
}

// Each text starts with a space because ntText appends it directly to the base name. Product types
// other than 1 and 3 add nothing.
std::string ntProductTypeText(const OsVersionRecord& record)
{
    const auto suite = record.suiteMask;
    if (record.productType == kWorkstation) {
        if (record.majorVersion == 4)
            return " Workstation 4.0";
        return has(suite, kSuitePersonal) ? " Home Edition" : " Professional";
    }
    if (record.productType != kServer)
        return {};
    if (record.majorVersion == 5 && record.minorVersion == 2) {
        // Datacenter is tested first so that it wins when the Enterprise bit is set too: a mask of
        // 0x0082 gives Datacenter Edition.
        if (has(suite, kSuiteDatacenter))
            return " Datacenter Edition";
        if (has(suite, kSuiteEnterprise))
            return " Enterprise Edition";
        return suite == kSuiteBlade ? " Web Edition" : " Standard Edition";
    }
    if (record.majorVersion == 5 && record.minorVersion == 0) {
        if (has(suite, kSuiteDatacenter))
            return " Datacenter Server";
        return has(suite, kSuiteEnterprise) ? " Advanced Server" : " Server";
    }
    // NT 4.0 servers end up here and need the version spelled out, as the base name has none: with
    // the Enterprise bit the result is " Server 4.0, Enterprise Edition".
    return " Server " + std::to_string(record.majorVersion) + "." + std::to_string(record.minorVersion)
           + (has(suite, kSuiteEnterprise) ? ", Enterprise Edition" : "");
}

std::string ntText(const OsEditionFacts& facts)
{
    const auto& record = facts.record;
    std::string text = ntBaseName(record);
    if (record.extended)
        text += ntProductTypeText(record);
    // This assigns instead of appending, so the base name and product type text are dropped.
    // Without a product code they stay.
    if (record.majorVersion == 6 && facts.productCode)
        text = "Windows " + std::string(editionOfProduct(*facts.productCode));
    // NT 4.0 reports the same text for Service Pack 6 and 6a. Only the hotfix key tells them
    // apart, so the reported text is replaced, not extended.
    if (record.majorVersion == 4 && facts.servicePack6aHotfix
        && equalsIgnoringAsciiCase(record.servicePack, "Service Pack 6"))
        text += " Service Pack 6a";
    else
        text += " " + record.servicePack;
    // Only the low 16 bits are printed: 0x00010A28 gives 2600.
    return text + " (Build " + std::to_string(record.buildNumber & 0xFFFFu) + ")";
}

} // namespace

std::string osEditionText(const OsEditionFacts& facts)
{
    switch (facts.record.platformId) {
    case kPlatformWin32s: return "Microsoft Win32s";
    case kPlatformWindows: return windowsFamilyText(facts.record);
    case kPlatformNt: return ntText(facts);
    default: return kUnknownOs;
    }
}

} // namespace orv::setup
