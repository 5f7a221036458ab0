#pragma once

// What the benchmarks share: timing, the median of runs, stopping on a failed step, and the
// sqlite3 CLI as the reference.

#include "testing/child_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orv::bench {

using Milliseconds = std::chrono::duration<double, std::milli>;

// The wall time an action takes, in milliseconds.
template <typename Action>
double timed(Action action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// A benchmark whose step failed measures nothing: it says so and ends.
inline void require(bool done, const char* what, const std::string& detail = {})
{
    if (!done) {
        std::fprintf(stderr, "%s failed %s\n", what, detail.c_str());
        std::exit(1);
    }
}

inline void require(const testing::ProgramRun& run, const char* what)
{
    require(run.exitCode == 0 && !run.timedOut, what, run.standardError);
}

// The sqlite3 CLI reading a script of statements into the database; the whole process's time.
inline double sqlite3Reading(const std::string& database, const std::string& script)
{
    const auto run =
        testing::runProgram("/usr/bin/sqlite3", {database, ".read " + script}, {}, std::chrono::minutes(30));
    require(run.exitCode == 0 && !run.timedOut && run.standardError.empty(), "sqlite3", run.standardError);
    return Milliseconds(run.elapsed).count();
}

} // namespace orv::bench
