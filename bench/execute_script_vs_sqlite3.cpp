// ExecuteSQLScript on a generated script of small INSERT statements separated by GO, through
// SQLite's ODBC driver, against the sqlite3 CLI executing the same statements in autocommit
// mode; plus the GO splitter's own throughput. Usage: bench_execute_script [statements]

#include "core/script_splitter.h"
#include "measure.h"
#include "odbc/odbc_session.h"
#include "sqlserver/sqlprobes.h"
#include "testing/child_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace orv::bench;

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Builds one list of INSERT statements as two texts, cut by GO lines for ExecuteSQLScript and by
// semicolons for the CLI, and runs each into its own database file. Before that, the GO text alone
// goes through splitAtGo seven times to time the splitter. SqliteFiles is the factory that gives
// ExecuteSQLScript an OdbcSession for the connection string.
class SqliteFiles final : public orv::setup::SessionFactory {
public:
    std::unique_ptr<orv::setup::DatabaseSession> openWhole(const std::string& connectionString) override
    {
        return std::make_unique<orv::setup::OdbcSession>(connectionString);
    }
    std::unique_ptr<orv::setup::DatabaseSession> openByParts(const std::string&, const std::string&, const std::string&,
                                                             const std::string&) override
    {
        // The benchmark passes one whole connection string, so a request by parts ends the process
        // rather than timing another path.
        std::abort();
    }
};

// The caller adds the separator, as it differs between the two scripts. The id keeps rows unique
// while the texts repeat: 1000 gives 'Application 23' and '12.6.0'.
std::string statementText(int i)
{
    return "INSERT INTO software (id, name, version) VALUES (" + std::to_string(i) + ", 'Application "
           + std::to_string(i % 977) + "', '" + std::to_string(i % 13) + "." + std::to_string(i % 7) + ".0')";
}

} // namespace

int main(int argc, char* argv[])
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const auto directory = std::filesystem::temp_directory_path() / "orv-bench-execute-script";
    std::filesystem::create_directories(directory);
    const std::string create = "CREATE TABLE software (id INTEGER PRIMARY KEY, name TEXT, version TEXT)";

    std::string goScript = create + "\nGO\n";
    // Counterpart of SyncPragma=off in the ODBC connection string; the two must change together or
    // the ratio compares different disk waits.
    std::string cliScript = "PRAGMA synchronous=OFF;\n" + create + ";\n";
    for (int i = 0; i < count; ++i) {
        const std::string statement = statementText(i);
        goScript += statement + "\nGO\n";
        cliScript += statement + ";\n";
    }
    const auto cliFile = directory / "script.sql";
    // The unnamed stream closes at the end of this statement, so the script is fully written
    // before the CLI reads it.
    std::ofstream(cliFile, std::ios::binary) << cliScript;

    std::vector<double> split;
    for (int run = 0; run < 7; ++run) {
        const auto started = Clock::now();
        const auto statements = orv::setup::splitAtGo(goScript);
        split.push_back(Seconds(Clock::now() - started).count());
        // One statement per INSERT plus the CREATE TABLE: 200000 inserts must split into 200001,
        // with nothing counted after the last GO.
        if (statements.size() != static_cast<std::size_t>(count) + 1)
            return 1;
    }

    const auto odbcDatabase = directory / "odbc.db";
    const auto cliDatabase = directory / "cli.db";
    // Early returns skip the final remove_all, and a table left in either file would make CREATE
    // TABLE fail.
    std::filesystem::remove(odbcDatabase);
    std::filesystem::remove(cliDatabase);

    // Both sides commit every statement on its own without waiting for the disk.
    SqliteFiles sessions;
    auto started = Clock::now();
    const std::string result = orv::setup::ExecuteSQLScript(
        "Driver=SQLite3;SyncPragma=off;Database=" + odbcDatabase.string(), goScript, false, true, sessions);
    const double library = Seconds(Clock::now() - started).count();
    if (result != "OK.") {
        std::fprintf(stderr, "ExecuteSQLScript: %s\n", result.c_str());
        return 1;
    }
    const auto cli = orv::testing::runProgram("/usr/bin/sqlite3", {cliDatabase.string(), ".read " + cliFile.string()},
                                              {}, std::chrono::minutes(30));
    if (cli.exitCode != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", cli.standardError.c_str());
        return 1;
    }
    // Covers the whole sqlite3 process, its start included, while the library's time covers only
    // the call.
    const double reference = Seconds(cli.elapsed).count();
    std::filesystem::remove_all(directory);

    const double megabytes = static_cast<double>(goScript.size()) / 1e6;
    std::printf("%d statements, %.1f MB of script\n", count, megabytes);
    std::printf("ExecuteSQLScript %.2f s, sqlite3 CLI %.2f s: ratio %.2f (goal: at most 1.30)\n", library, reference,
                library / reference);
    std::printf("splitter: %.0f MB/s (median of 7; goal: at least 200 MB/s)\n", megabytes / median(split));
    return 0;
}
