/*
 * Formats one install log entry, such as "DATE TIME -  TEXT" with CRLF, leaving out an absent
 * time, and separately tests for exactly 00:00:00.000.
 */
#include "core/install_log.h"

namespace orv::setup {

bool isExactMidnight(const ClockTime& time)
{
    return time.hour == 0 && time.minute == 0 && time.second == 0 && time.millisecond == 0;
}

std::string installLogLine(std::string_view date, std::optional<std::string_view> time, std::string_view text)
{
    std::string line(date);
    if (time) {
        line += ' ';
        line += *time;
    }
    line += " -  ";
    line += text;
    line += "\r\n";
    return line;
}

} // namespace orv::setup
