/*
 * Checks the line that names a Windows version with its edition, service pack and build. Two
 * helpers build the version record with or without the extended fields, and a third adds the
 * product code and the hotfix flag. Each table row pairs such facts with the exact line expected,
 * so many Windows generations are covered without running on them.
 */
#include "core/os_edition.h"

#include <gtest/gtest.h>

namespace orv::setup {
namespace {

// These numbers and the product types below are the ones Windows itself puts into its version
// structure, so they cannot be renumbered.
constexpr std::uint32_t kWin32s = 0, kWindows = 1, kNt = 2;
constexpr std::uint8_t kWorkstation = 1, kDomainController = 2, kServer = 3;

// Marks suite mask and product type as valid through the true. The platform is fixed at NT, so
// rows for the other families have to use basic.
OsVersionRecord extended(std::uint32_t major, std::uint32_t minor, std::uint32_t build, const char* servicePack,
                         std::uint16_t suiteMask, std::uint8_t productType)
{
    return {major, minor, build, kNt, servicePack, true, suiteMask, productType};
}

// With the flag false, the two zeros at the end mean unknown rather than no suite. That is why XP
// from such a record is named without Professional or Home. For the older family the service pack
// text carries the release letter: minor version 10 with an A gives 98 SE, and 0 with a B gives 95
// OSR2.
OsVersionRecord basic(std::uint32_t platform, std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                      const char* servicePack)
{
    return {major, minor, build, platform, servicePack, false, 0, 0};
}

// A missing product code differs from one without a text. Version 6.1 without a code falls back to
// the NT Server naming, while code 48 leaves the name empty. The hotfix flag turns Service Pack 6
// of NT 4.0 into 6a, whatever the case of the text, and leaves Service Pack 5 as it is.
OsEditionFacts facts(OsVersionRecord record, std::optional<std::uint32_t> productCode = std::nullopt,
                     bool servicePack6aHotfix = false)
{
    return {std::move(record), productCode, servicePack6aHotfix};
}

struct Edition {
    const char* system;
    OsEditionFacts facts;
    // Blanks around an empty part stay, so Datacenter Edition without a service pack has two
    // before the bracket, and code 34 without a name has three.
    const char* line;
};

class EditionLine : public testing::TestWithParam<Edition> {};

TEST_P(EditionLine, NamesVersionEditionServicePackAndBuild)
{
    // The system text only labels a failing row.
    EXPECT_EQ(osEditionText(GetParam().facts), GetParam().line) << GetParam().system;
}

// For 5.1, mask 0x0300 gives Home and 0x0100 Professional, so bit 0x0200 decides. For 5.2, 0x0082
// gives Datacenter although the enterprise bit 0x0002 is set too, so the datacenter bit goes
// first. Web needs the mask to be exactly 0x0400; 0x0410 gives Standard. A domain controller gets
// no edition, even with the enterprise bit. Only the low half of the build counts: 0x0A280A28
// gives 0x0A28, which is 2600.
INSTANTIATE_TEST_SUITE_P(
    Table, EditionLine,
    testing::Values(
        Edition{"XP Professional SP3", facts(extended(5, 1, 2600, "Service Pack 3", 0x0100, kWorkstation)),
                "Microsoft Windows XP Professional Service Pack 3 (Build 2600)"},
        Edition{"XP Home", facts(extended(5, 1, 2600, "Service Pack 2", 0x0300, kWorkstation)),
                "Microsoft Windows XP Home Edition Service Pack 2 (Build 2600)"},
        Edition{"XP from the basic record only", facts(basic(kNt, 5, 1, 2600, "Service Pack 3")),
                "Microsoft Windows XP Service Pack 3 (Build 2600)"},
        Edition{"Server 2003 Enterprise SP2", facts(extended(5, 2, 3790, "Service Pack 2", 0x0012, kServer)),
                "Microsoft Windows Server 2003 Enterprise Edition Service Pack 2 (Build 3790)"},
        Edition{"Server 2003 Enterprise SP2 as domain controller",
                facts(extended(5, 2, 3790, "Service Pack 2", 0x0012, kDomainController)),
                "Microsoft Windows Server 2003 Service Pack 2 (Build 3790)"},
        Edition{"Server 2003 Datacenter", facts(extended(5, 2, 3790, "", 0x0082, kServer)),
                "Microsoft Windows Server 2003 Datacenter Edition  (Build 3790)"},
        Edition{"Server 2003 Web", facts(extended(5, 2, 3790, "Service Pack 1", 0x0400, kServer)),
                "Microsoft Windows Server 2003 Web Edition Service Pack 1 (Build 3790)"},
        Edition{"Server 2003 with the web bit among others",
                facts(extended(5, 2, 3790, "Service Pack 1", 0x0410, kServer)),
                "Microsoft Windows Server 2003 Standard Edition Service Pack 1 (Build 3790)"},
        Edition{"2000 Advanced Server SP4", facts(extended(5, 0, 2195, "Service Pack 4", 0x0002, kServer)),
                "Microsoft Windows 2000 Advanced Server Service Pack 4 (Build 2195)"},
        Edition{"2000 Server", facts(extended(5, 0, 2195, "Service Pack 4", 0, kServer)),
                "Microsoft Windows 2000 Server Service Pack 4 (Build 2195)"},
        Edition{"NT 4.0 Workstation SP6 with the Q246009 key",
                facts(extended(4, 0, 1381, "Service Pack 6", 0, kWorkstation), std::nullopt, true),
                "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)"},
        Edition{"NT 4.0 Workstation SP6 without the key",
                facts(extended(4, 0, 1381, "Service Pack 6", 0, kWorkstation)),
                "Microsoft Windows NT Workstation 4.0 Service Pack 6 (Build 1381)"},
        Edition{"NT 4.0 service-pack text in other case, with the key",
                facts(extended(4, 0, 1381, "SERVICE PACK 6", 0, kWorkstation), std::nullopt, true),
                "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)"},
        Edition{"NT 4.0 SP5 with the key",
                facts(extended(4, 0, 1381, "Service Pack 5", 0, kWorkstation), std::nullopt, true),
                "Microsoft Windows NT Workstation 4.0 Service Pack 5 (Build 1381)"},
        Edition{"NT 4.0 Server, enterprise", facts(extended(4, 0, 1381, "Service Pack 6", 0x0002, kServer)),
                "Microsoft Windows NT Server 4.0, Enterprise Edition Service Pack 6 (Build 1381)"},
        Edition{"Vista Business without a service pack", facts(extended(6, 0, 6000, "", 0x0100, kWorkstation), 6u),
                "Windows Vista Business Edition  (Build 6000)"},
        Edition{"major 6 with a product code not in the table",
                facts(extended(6, 1, 7601, "Service Pack 1", 0x0100, kWorkstation), 48u),
                "Windows  Service Pack 1 (Build 7601)"},
        Edition{"code with two blanks after 2008", facts(extended(6, 0, 6001, "Service Pack 1", 0x0002, kServer), 14u),
                "Windows Server 2008  Enterprise Edition (core installation) Service Pack 1 (Build 6001)"},
        Edition{"unlicensed product", facts(extended(6, 0, 6000, "", 0, kWorkstation), 0xABCDABCDu),
                "Windows Vista Unlicensed product  (Build 6000)"},
        Edition{"codes 33 to 35 have no text", facts(extended(6, 0, 6001, "", 0, kServer), 34u),
                "Windows   (Build 6001)"},
        Edition{"major 6 without the product function", facts(extended(6, 1, 7601, "Service Pack 1", 0x0002, kServer)),
                "Microsoft Windows NT Server 6.1, Enterprise Edition Service Pack 1 (Build 7601)"},
        Edition{"only the low 16 bits of the build",
                facts(extended(5, 1, 0x0A280A28, "Service Pack 3", 0, kWorkstation)),
                "Microsoft Windows XP Professional Service Pack 3 (Build 2600)"},
        Edition{"98 SE", facts(basic(kWindows, 4, 10, 0x040A08AE, " A ")), "Microsoft Windows 98 SE"},
        Edition{"98", facts(basic(kWindows, 4, 10, 1998, "")), "Microsoft Windows 98"},
        Edition{"95 OSR2", facts(basic(kWindows, 4, 0, 1111, " B")), "Microsoft Windows 95 OSR2"},
        Edition{"95", facts(basic(kWindows, 4, 0, 950, "")), "Microsoft Windows 95"},
        Edition{"Millennium", facts(basic(kWindows, 4, 90, 3000, " ")), "Microsoft Windows Millennium Edition"},
        Edition{"Windows family, unknown version", facts(basic(kWindows, 5, 0, 1, "")), "Unknown OS"},
        Edition{"Win32s", facts(basic(kWin32s, 1, 30, 0, "")), "Microsoft Win32s"},
        Edition{"unknown platform", facts(basic(3, 5, 0, 1, "")), "Unknown OS"}));

} // namespace
} // namespace orv::setup
