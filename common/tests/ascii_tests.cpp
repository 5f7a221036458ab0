#include "text/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, FoldsAsciiLettersAndNothingElse)
{
    EXPECT_TRUE(orv::equalsIgnoringAsciiCase("Initial Catalog", "INITIAL catalog"));
    EXPECT_FALSE(orv::equalsIgnoringAsciiCase("Server", "Servers"));
    // Neither a Latin-1 letter nor a byte of a UTF-8 character is a letter to fold: only the
    // ASCII ones around them change.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(orv::asciiLower(c), upper ? static_cast<char>(c + 32) : c) << byte;
        EXPECT_EQ(orv::asciiUpper(c), lower ? static_cast<char>(c - 32) : c) << byte;
    }
    EXPECT_FALSE(orv::equalsIgnoringAsciiCase("\xC4", "\xE4"));
    EXPECT_TRUE(orv::startsWithIgnoringAsciiCase("sqloledb.1", "SQLOLEDB"));
    EXPECT_FALSE(orv::startsWithIgnoringAsciiCase("SQL", "SQLOLEDB"));
}

} // namespace
