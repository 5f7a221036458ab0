#pragma once

// The inventories the console's benchmarks read, each generated once into a file: the demo
// generator's, whose lists repeat their operating systems, processors and domains as networks
// do, and one of another shape, in which nearly every text of the Computers list is distinct.

#include "measure.h"
#include "sqlite_schema.h"
#include "testing/child_process.h"

#include <sqlite3.h>

#include <cstdio>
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

} // namespace orv::bench
