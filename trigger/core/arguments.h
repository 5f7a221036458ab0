#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::trigger {

// The command line: server [port | /showresult] [/showresult].
struct Arguments {
    std::string server;              // verbatim
    std::optional<std::string> port; // as given; only ever from the second position
    bool showResult = false;
};

// Reads the arguments after the program name. nullopt when the server argument is missing or
// empty, which calls for the usage text instead of a request.
std::optional<Arguments> parseArguments(std::span<const std::string> arguments);

// A port argument that is plainly a TCP port: decimal digits only, from 1 to 65535. nullopt for
// anything else (a sign, blanks, 0, letters), which no HTTP client must be left to read in its
// own way: WinHTTP takes 0, and under Wine also -1 or abc, for port 80.
std::optional<std::uint16_t> parsePort(std::string_view text);

// The server argument as the host of the request's URL, when it is plainly a host: a host name
// (ASCII letters, digits, '-' and '_' in dot-separated labels), an IPv4 address, or an IPv6
// address, bare or in brackets (bracketed for the URL). nullopt for anything else, such as
// "srv:8080/other?x=", which would send the request to another port or path.
std::optional<std::string> urlHostOf(std::string_view server);

} // namespace orv::trigger
