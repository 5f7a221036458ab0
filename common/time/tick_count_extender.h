#pragma once

#include <atomic>
#include <cstdint>

namespace orv {

// Extends a 32-bit millisecond count that wraps every 49.7 days (GetTickCount's) to 64 bits that
// never wrap and never go back, for Windows versions without GetTickCount64. Holds as long as it
// is read at least once per wrap; any thread may read it.
class TickCountExtender {
public:
    std::uint64_t extend(std::uint32_t count) noexcept
    {
        std::uint64_t last = m_last.load();
        for (;;) {
            const auto lastCount = static_cast<std::uint32_t>(last);
            // A count a little below the last one is no wrap: another thread read a later count
            // and extended it first.
            if (count < lastCount && lastCount - count < kHalfRange)
                return last;
            const std::uint64_t wraps = (last >> 32) + (count < lastCount ? 1 : 0);
            const std::uint64_t extended = wraps << 32 | count;
            if (m_last.compare_exchange_weak(last, extended))
                return extended;
        }
    }

private:
    static constexpr std::uint32_t kHalfRange = 0x80000000u;
    std::atomic<std::uint64_t> m_last{0};
};

} // namespace orv
