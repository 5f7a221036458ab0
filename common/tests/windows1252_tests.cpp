#include "text/trim.h"
#include "text/windows1252.h"

#include <gtest/gtest.h>

namespace {

struct Conversion {
    const char* utf8;
    const char* windows1252;
};

class Utf8ToWindows1252 : public testing::TestWithParam<Conversion> {};

TEST_P(Utf8ToWindows1252, ConvertsOrReplacesWithQuestionMark)
{
    EXPECT_EQ(orv::utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ToWindows1252,
                         testing::Values(Conversion{"", ""}, Conversion{"ACME CORP", "ACME CORP"},
                                         Conversion{"J\xC3\xBCrgen", "J\xFCrgen"}, // u-umlaut is byte 252
                                         Conversion{"\xE2\x82\xAC 5", "\x80 5"},   // euro sign, from the 0x80 row
                                         Conversion{"\xC5\xB8", "\x9F"},           // Y with diaeresis, last of that row
                                         Conversion{"\xC2\x81", "?"},              // C1 control 0x81 is undefined there
                                         Conversion{"\xE4\xB8\xAD", "?"},          // CJK: not in the code page
                                         Conversion{"\xF0\x9F\x98\x80!", "?!"},    // outside the BMP
                                         Conversion{"a\xFF"
                                                    "b",
                                                    "a?b"},                   // invalid lead byte
                                         Conversion{"a\xC3", "a?"},           // truncated sequence
                                         Conversion{"\xC0\xAF", "??"},        // overlong encoding of '/'
                                         Conversion{"\xED\xA0\x80", "???"},   // an encoded surrogate
                                         Conversion{"\xE2\x28\xA1", "?(?"})); // bad continuation byte

TEST(TrimBlanksAndControls, RemovesEverythingUpToBlankFromBothEnds)
{
    EXPECT_EQ(orv::trimBlanksAndControls(std::string_view(" \t\r\nACME \x01")), "ACME");
    EXPECT_EQ(orv::trimBlanksAndControls(std::wstring_view(L"  a b  ")), L"a b");
    EXPECT_EQ(orv::trimBlanksAndControls(std::string_view(" \x1F ")), "");
    EXPECT_EQ(orv::trimBlanksAndControls(std::string_view("\xFC")), "\xFC"); // high bytes are kept
}

} // namespace
