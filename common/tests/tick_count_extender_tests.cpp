#include "time/tick_count_extender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Reading {
    std::uint32_t count;
    std::uint64_t extended;
};

// Each case is a sequence of 32-bit counts read one after another, with what each must extend to.
class TickCountExtension : public testing::TestWithParam<std::vector<Reading>> {};

TEST_P(TickCountExtension, CountsOnAcrossWrapsAndNeverGoesBack)
{
    orv::TickCountExtender extender;
    for (const auto& [count, extended] : GetParam())
        EXPECT_EQ(extender.extend(count), extended) << "count " << count;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TickCountExtension,
    testing::Values(
        // No wrap: the count itself.
        std::vector<Reading>{{0, 0}, {1000, 1000}, {0xFFFFFFFFu, 0xFFFFFFFFu}},
        // Wraps, once and again.
        std::vector<Reading>{{0xFFFFFF00u, 0xFFFFFF00u},
                             {0x10, 0x1'0000'0010u},
                             {0x7FFFFFFFu, 0x1'7FFF'FFFFu},
                             {0xFFFFFFF0u, 0x1'FFFF'FFF0u},
                             {5, 0x2'0000'0005u}},
        // A count read a little before the last one (by a slower thread) is no wrap, and the
        // extension does not go back; a drop of half the range or more is a wrap.
        std::vector<Reading>{
            {0x10, 0x10}, {0x0F, 0x10}, {0x10, 0x10}, {0x80000010u, 0x80000010u}, {0x10, 0x1'0000'0010u}},
        std::vector<Reading>{{0x80000000u, 0x80000000u}, {1, 0x80000000u}, {0, 0x1'0000'0000u}}));

} // namespace
