/*
 * Splits the command line by position and checks port texts in a separate step: parseArguments
 * keeps the port as typed, so a malformed one is noticed only when parsePort reads it.
 */
#include "core/arguments.h"

#include "text/ascii.h"

namespace orv::trigger {
namespace {

constexpr std::string_view kShowResultSwitch = "/showresult";

bool isShowResultSwitch(std::string_view argument)
{
    return equalsIgnoringAsciiCase(argument, kShowResultSwitch);
}

} // namespace

std::optional<Arguments> parseArguments(std::span<const std::string> arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return std::nullopt;
    // A missing position reads as an empty text, so the tests below need no length checks.
    const auto at = [&](std::size_t index) {
        return index < arguments.size() ? std::string_view(arguments[index]) : std::string_view();
    };
    Arguments result{arguments[0], std::nullopt, isShowResultSwitch(at(1)) || isShowResultSwitch(at(2))};
    // With "srv" "/SHOWRESULT" the second argument is the switch, so port stays empty and
    // showResult is true.
    if (!at(1).empty() && !isShowResultSwitch(at(1)))
        result.port = std::string(at(1));
    return result;
}

std::optional<std::uint16_t> parsePort(std::string_view text)
{
    constexpr unsigned kHighestPort = 65535;
    if (text.empty())
        return std::nullopt;
    unsigned port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + static_cast<unsigned>(c - '0');
        // Checking after each digit keeps port small enough that the next multiplication can't
        // overflow, however long the text. "65536" fails at its last digit, while "0080" gives 80.
        if (port > kHighestPort)
            return std::nullopt;
    }
    if (port == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

} // namespace orv::trigger
