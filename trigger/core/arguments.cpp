#include "core/arguments.h"

#include "text/ascii.h"

#include <algorithm>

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

std::optional<std::string> urlHostOf(std::string_view server)
{
    constexpr std::size_t kLongestName = 253;
    constexpr std::size_t kLongestLabel = 63;
    const bool bracketed = server.size() > 2 && server.front() == '[' && server.back() == ']';
    const std::string_view inside = bracketed ? server.substr(1, server.size() - 2) : server;
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (inside.find(':') != std::string_view::npos) {
        // IPv6: hexadecimal groups and colons, an IPv4 tail allowed.
        const bool address = inside.size() <= 45 && std::ranges::all_of(inside, [&](char c) {
                                 return isHexDigit(c) || c == ':' || c == '.';
                             });
        if (!address)
            return std::nullopt;
        // Appended piece by piece: GCC 12 takes the sum of three strings for an overlapping copy.
        std::string bracketedAddress(1, '[');
        bracketedAddress.append(inside).push_back(']');
        return bracketedAddress;
    }
    // A name may end with the root's dot, as fully qualified names do.
    const std::string_view name = server.ends_with('.') ? server.substr(0, server.size() - 1) : server;
    if (bracketed || name.empty() || name.size() > kLongestName)
        return std::nullopt;
    std::size_t labelStart = 0;
    for (;;) {
        const auto dot = name.find('.', labelStart);
        const auto label =
            name.substr(labelStart, dot == std::string_view::npos ? std::string_view::npos : dot - labelStart);
        const bool plain = !label.empty() && label.size() <= kLongestLabel && std::ranges::all_of(label, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        if (!plain)
            return std::nullopt;
        if (dot == std::string_view::npos)
            return std::string(server);
        labelStart = dot + 1;
    }
}

} // namespace orv::trigger
