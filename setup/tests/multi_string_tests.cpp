/*
 * Checks how a list of null-terminated strings, closed by an empty one, is cut apart, also when
 * its data ends early.
 */
#include "core/multi_string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orv::setup {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> split(std::string_view data)
{
    return splitMultiString(data);
}

TEST(MultiString, YieldsTheStringsInStoredOrder)
{
    using namespace std::string_view_literals;
    EXPECT_THAT(split(""sv), IsEmpty());
    // The sv suffix keeps embedded nulls in the length; a plain literal would be cut at the first.
    EXPECT_THAT(split("\0"sv), IsEmpty());
    EXPECT_THAT(split("\0\0"sv), IsEmpty());
    EXPECT_THAT(split("MSSQLSERVER\0\0"sv), ElementsAre("MSSQLSERVER"));
    EXPECT_THAT(split("SQLEXPRESS\0MSSQLSERVER\0ORV\0\0"sv), ElementsAre("SQLEXPRESS", "MSSQLSERVER", "ORV"));
}

TEST(MultiString, StopsAtTheFirstEmptyStringAndAtTheEndOfTheData)
{
    using namespace std::string_view_literals;
    // The empty string after A ends the list, so B is not returned.
    EXPECT_THAT(split("A\0\0B\0\0"sv), ElementsAre("A"));
    EXPECT_THAT(split("A\0B\0"sv), ElementsAre("A", "B")); // one terminator missing
    EXPECT_THAT(split("A\0B"sv), ElementsAre("A", "B"));   // both missing
    EXPECT_THAT(split("\0A\0\0"sv), IsEmpty());
}

} // namespace
} // namespace orv::setup
