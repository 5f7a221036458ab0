#pragma once

// The inventories the console's benchmarks read, each generated once into a file: the demo
// generator's, whose lists repeat their operating systems, processors and domains as networks
// do, and one of another shape, in which nearly every text of the Computers list is distinct.
// Those of a given size are kept between runs outside the source tree (keptDemoInventory,
// keptDistinctInventory), since the largest take a while to make.

#include "measure.h"
#include "sqlite_schema.h"
#include "testing/child_process.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::bench {

inline void generateDemoInventory(const std::string& path, int computers, int softwareRows)
{
    std::printf("generating %s (demo, %d computers) ...\n", path.c_str(), computers);
    require(testing::runProgram(
                ORVDEMO_PATH,
                {path, "--computers", std::to_string(computers), "--software-rows", std::to_string(softwareRows)}, {},
                std::chrono::minutes(10)),
            "orvdemo");
}

// Distinct names, descriptions, captions, domains, memory sizes and clock speeds, drawn from
// SQLite's random source; one processor per computer and no software.
inline void generateDistinctInventory(const std::string& path, int computers)
{
    std::printf("generating %s (distinct texts, %d computers) ...\n", path.c_str(), computers);
    const std::string script =
        std::string(schema::sqliteScript())
        + "BEGIN;"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        + std::to_string(computers)
        + ")"
          " INSERT INTO tblComputers (Computername, Domain, Lastseen)"
          " SELECT printf('HOST%07d-%s', i, hex(randomblob(3))), printf('DOMAIN-%05d', abs(random()) % 40000),"
          "        datetime(1600000000 + abs(random()) % 100000000, 'unixepoch') FROM n;"
          "INSERT INTO tblOperatingsystem (Computername, Description, Caption)"
          " SELECT Computername, 'Workstation ' || lower(hex(randomblob(10))), 'Custom OS build ' || (abs(random()) % 1000000)"
          " FROM tblComputers WHERE abs(random()) % 20 <> 0;"
          "INSERT INTO tblComputersystem (Computername, Manufacturer, Model, TotalPhysicalMemory)"
          " SELECT Computername, 'Maker', 'Model', 1073741824 + abs(random()) % 68719476736 FROM tblOperatingsystem;"
          "INSERT INTO tblProcessor (Computername, DeviceID, Name, MaxClockSpeed)"
          " SELECT Computername, 'CPU0', 'Processor', 800 + abs(random()) % 4200 FROM tblOperatingsystem;"
          "COMMIT;";
    sqlite3* database = nullptr;
    char* error = nullptr;
    const bool done = sqlite3_open(path.c_str(), &database) == SQLITE_OK
                      && sqlite3_exec(database, script.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(database);
    require(done, "generating the distinct inventory", message);
}

// The folder that keeps the inventories between runs: $ORV_BENCH_INVENTORIES, or
// ~/.cache/orvalis/bench-inventories.
inline std::filesystem::path keptInventories()
{
    if (const char* folder = std::getenv("ORV_BENCH_INVENTORIES"); folder && *folder)
        return folder;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".cache/orvalis/bench-inventories";
}

// The kept inventory of that name, made by make(path) first when absent: under a name of its own
// until it is whole, so that a run cut short leaves none.
template <typename Make>
std::string keptInventory(const std::string& name, Make make)
{
    std::filesystem::create_directories(keptInventories());
    const std::filesystem::path path = keptInventories() / (name + ".db");
    if (!std::filesystem::exists(path)) {
        const std::filesystem::path made = keptInventories() / (name + ".part.db");
        std::filesystem::remove(made);
        make(made.string());
        std::filesystem::rename(made, path);
    }
    return path.string();
}

inline std::string keptDemoInventory(int computers, int softwareRows)
{
    return keptInventory("demo-" + std::to_string(computers) + "-" + std::to_string(softwareRows),
                         [&](const std::string& path) { generateDemoInventory(path, computers, softwareRows); });
}

inline std::string keptDistinctInventory(int computers)
{
    return keptInventory("distinct-" + std::to_string(computers),
                         [&](const std::string& path) { generateDistinctInventory(path, computers); });
}

} // namespace orv::bench
