/*
 * Checks the bracketed SID text put together from six authority bytes and a list of
 * sub-authorities, and the function that recognises the domain administrators group. That function
 * sees nothing but the text, so its rows depend on the format the first tests pin.
 */
#include "core/sid_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::setup {
namespace {

TEST(HandBuiltSidText, WritesAuthorityAndSubAuthoritiesInDecimal)
{
    const std::vector<std::uint32_t> administrators{32, 544};
    EXPECT_EQ(handBuiltBracketedSidText({0, 0, 0, 0, 0, 5}, administrators), "[S-1-5-32-544]");

    const std::vector<std::uint32_t> domainAdmins{21, 1004336348, 1177238915, 682003330, 512};
    EXPECT_EQ(handBuiltBracketedSidText({0, 0, 0, 0, 0, 5}, domainAdmins),
              "[S-1-5-21-1004336348-1177238915-682003330-512]");

    const std::vector<std::uint32_t> largest{4294967295u};
    // With the first two bytes zero, the other four form a decimal number, here at its maximum.
    EXPECT_EQ(handBuiltBracketedSidText({0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, largest), "[S-1-4294967295-4294967295]");
    // Without sub-authorities no dash follows the authority.
    EXPECT_EQ(handBuiltBracketedSidText({0, 0, 0, 0, 0, 1}, {}), "[S-1-1]");
}

TEST(HandBuiltSidText, WritesASixByteAuthorityInUpperCaseHex)
{
    const std::vector<std::uint32_t> one{1};
    EXPECT_EQ(handBuiltBracketedSidText({0x01, 0x00, 0x00, 0xAB, 0xCD, 0xEF}, one), "[S-1-010000ABCDEF-1]");
    // A nonzero value in either of the first two bytes switches to hex, and all twelve digits are
    // written, zeros included.
    EXPECT_EQ(handBuiltBracketedSidText({0x00, 0xFE, 0, 0, 0, 0}, one), "[S-1-00FE00000000-1]");
}

struct GroupText {
    const char* text;
    bool domainAdmins;
};

class DomainAdminsGroup : public testing::TestWithParam<GroupText> {};

TEST_P(DomainAdminsGroup, NeedsRid512AndSixteenCharacters)
{
    EXPECT_EQ(isDomainAdminsGroupText(GetParam().text), GetParam().domainAdmins) << GetParam().text;
}

// The text has to end in -512], so 1512 and a 512 in the middle do not count, and a text that is
// too short fails despite the right ending.
INSTANTIATE_TEST_SUITE_P(Table, DomainAdminsGroup,
                         testing::Values(GroupText{"[S-1-5-21-1004336348-1177238915-682003330-512]", true},
                                         GroupText{"[S-1-5-21-1-512]", true}, // exactly 16
                                         GroupText{"[S-1-5-21-512]", false},  // 15
                                         GroupText{"[S-1-5-32-544]", false},
                                         GroupText{"[S-1-5-21-1004336348-1177238915-682003330-513]", false},
                                         GroupText{"[S-1-5-21-1004336348-1177238915-682003330-1512]", false},
                                         GroupText{"[S-1-5-21-1004336348-512-1000]", false}, GroupText{"", false}));

} // namespace
} // namespace orv::setup
