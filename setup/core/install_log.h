#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::setup {

struct ClockTime {
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned millisecond = 0;
};

// An entry's time stamp carries its time unless the time is exactly midnight.
bool isExactMidnight(const ClockTime& time);

// One entry of the install log: date, the time when there is one, " -  ", the text byte for
// byte, CR LF.
std::string installLogLine(std::string_view date, std::optional<std::string_view> time, std::string_view text);

} // namespace orv::setup
