#pragma once

#include <optional>
#include <span>
#include <string>

namespace orv::trigger {

// The command line: server [port | /showresult] [/showresult].
struct Arguments {
    std::string server;              // verbatim
    std::optional<std::string> port; // verbatim; only ever from the second position
    bool showResult = false;
};

// Reads the arguments after the program name. nullopt when the server argument is missing or
// empty, which calls for the usage text instead of a request.
std::optional<Arguments> parseArguments(std::span<const std::string> arguments);

} // namespace orv::trigger
