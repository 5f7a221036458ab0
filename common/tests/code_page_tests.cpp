/*
 * Checks a table of texts and code pages against the first character that the code page cannot
 * represent, where no value means that the whole text fits. The parameterised test runs once per
 * row, so a new case is just a new row.
 */
#include "text/code_page.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t* text;
    unsigned codePage;
    std::optional<char32_t> outside;
};

class FirstCharacterOutside : public testing::TestWithParam<Case> {};

TEST_P(FirstCharacterOutside, FindsWhatTheCodePageCannotHold)
{
    EXPECT_EQ(orv::firstCharacterOutside(GetParam().text, GetParam().codePage), GetParam().outside)
        << "code page " << GetParam().codePage;
}

// Expected characters are code points, not UTF-16 units: U+1F600 takes the two units D83D and DE00
// in the text but is expected as one value.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstCharacterOutside,
    testing::Values(Case{u"", 1252, std::nullopt}, Case{u"J\u00fcrgen \u20ac 5", 1252, std::nullopt},
                    Case{u"\u0421\u0435\u0440\u0432\u0435\u0440", 1252, U'\u0421'}, // Cyrillic
                    Case{u"ok \u0081", 1252, U'\u0081'},                            // undefined there
                    Case{u"a\U0001F600", 1252, U'\U0001F600'},                      // outside the BMP, whole
                    Case{u"\u0421\u0435\u0440\u0432\u0435\u0440 \U0001F600", orv::kUtf8CodePage, std::nullopt},
                    Case{u"\u0421\u0435\u0440\u0432\u0435\u0440", 1251, std::nullopt}, // from the system
                    Case{u"\u0421\u00e9", 1251, U'\u00e9'},
                    Case{u"plain ASCII", 4711, std::nullopt}, // a code page nobody knows: ASCII only
                    Case{u"caf\u00e9", 4711, U'\u00e9'}));

} // namespace
