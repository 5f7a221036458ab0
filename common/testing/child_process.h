#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::testing {

struct ProgramRun {
    int exitCode = -1;
    bool timedOut = false;
    std::chrono::steady_clock::duration elapsed{};
    std::string standardOutput; // not captured on Windows, where the programs under test are windowed
    std::string standardError;
};

// Environment changes for the child: a value sets the variable, nullopt removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Runs a program to its end (or kills it after the limit) with this process's environment
// plus the changes given. Arguments are UTF-8.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const EnvironmentChanges& environment, std::chrono::milliseconds limit);

} // namespace orv::testing
