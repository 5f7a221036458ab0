/*
 * Pins the exact text of an install log line, the midnight rule for its time, and the names and
 * query paths of the version resource keys. The tests pass literal arguments to free functions, so
 * they share no state and can run in any order.
 */
#include "core/install_log.h"
#include "core/version_resource.h"

#include <gtest/gtest.h>

namespace orv::setup {
namespace {

TEST(InstallLogLine, DateTimeSeparatorTextAndLineEnd)
{
    EXPECT_EQ(installLogLine("24.12.2024", "17:05:09", "Setup started"), "24.12.2024 17:05:09 -  Setup started\r\n");
    EXPECT_EQ(installLogLine("24.12.2024", std::nullopt, "Setup started"), "24.12.2024 -  Setup started\r\n");
    // An empty text still gets the separator, both blanks and the line end.
    EXPECT_EQ(installLogLine("12/24/2024", "5:05:09 PM", ""), "12/24/2024 5:05:09 PM -  \r\n");
    EXPECT_EQ(installLogLine("d", "t", "two\r\nlines\xfc"), "d t -  two\r\nlines\xfc\r\n");
}

TEST(InstallLogLine, OnlyExactMidnightLeavesTheTimeOut)
{
    EXPECT_TRUE(isExactMidnight({0, 0, 0, 0}));
    EXPECT_FALSE(isExactMidnight({0, 0, 0, 1}));
    EXPECT_FALSE(isExactMidnight({0, 0, 1, 0}));
    EXPECT_FALSE(isExactMidnight({12, 0, 0, 0}));
}

TEST(VersionResourceKeys, ByIndexAndAsQueryPath)
{
    EXPECT_EQ(versionKeyName(1), "CompanyName");
    EXPECT_EQ(versionKeyName(kProductVersionKey), "ProductVersion");
    EXPECT_EQ(versionKeyName(10), "LegalTrademarks");
    // Key numbers run from 1 to 10; a number just outside gives an empty name.
    EXPECT_EQ(versionKeyName(0), "");
    EXPECT_EQ(versionKeyName(11), "");
    // Both numbers become four upper-case hex digits with leading zeros, so 0x0409 and 0x04B0 give
    // 040904B0.
    EXPECT_EQ(stringFileInfoPath(0x0409, 0x04B0, "ProductVersion"), "\\StringFileInfo\\040904B0\\ProductVersion");
    EXPECT_EQ(stringFileInfoPath(0x0C0A, 0xFDE9, "Comments"), "\\StringFileInfo\\0C0AFDE9\\Comments");
}

} // namespace
} // namespace orv::setup
