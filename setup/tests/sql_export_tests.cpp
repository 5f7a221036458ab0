// The SQL Server exports through the DLL as the installer calls them, under Wine. Wine's
// odbc32 hands the Unicode ODBC calls to the host's driver manager, so SQLite's ODBC driver
// stands in for SQL Server; it opens its file on the host side and so gets a host path.

#include "export_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orv::setup {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class SqlExports : public ::testing::Test {
protected:
    SqlExports()
        : database("/tmp/orvsetup-export-" + std::to_string(GetCurrentProcessId()) + "-"
                   + std::to_string(GetTickCount64()) + ".db"),
          connectionString("Driver=SQLite3;Database=" + database)
    {}
    ~SqlExports() override { DeleteFileA(("Z:" + database).c_str()); }

    std::string run(const char* script, BOOL isFile = FALSE, BOOL whole = TRUE)
    {
        return execute(connectionString.c_str(), script, isFile, whole);
    }

    ExportLibrary library;
    const std::string database;
    const std::string connectionString;
    decltype(&ExecuteSQLScript) execute = library.byOrdinal<decltype(ExecuteSQLScript)>(11);
};

TEST_F(SqlExports, ExecuteSQLScriptRunsEveryStatement)
{
    EXPECT_STREQ(execute(connectionString.c_str(),
                         "CREATE TABLE t (v TEXT)\ngo\nINSERT INTO t VALUES ('a')\nGO\nINSERT INTO t VALUES ('b')",
                         FALSE, TRUE),
                 "OK.");
    // The table holds two rows: a unique index over a constant refuses the second insert.
    EXPECT_THAT(run("CREATE UNIQUE INDEX one_row ON t (1 + 0)"), HasSubstr("UNIQUE"));
}

TEST_F(SqlExports, ExecuteSQLScriptStopsAtTheSecondOfThree)
{
    const std::string result =
        run("CREATE TABLE t (v INTEGER)\nGO\nINSERT INTO nowhere VALUES (1)\r\nGO\nDROP TABLE t");
    EXPECT_THAT(result, HasSubstr("no such table: nowhere"));
    EXPECT_EQ(result.find_first_of("\r\n"), std::string::npos);
    EXPECT_STREQ(execute(connectionString.c_str(), "SELECT * FROM t", FALSE, TRUE), "OK."); // t was never dropped
}

TEST_F(SqlExports, ExecuteSQLScriptReadsAFileOrReportsWhyItCannot)
{
    const auto file =
        std::filesystem::temp_directory_path() / ("orvsetup-" + std::to_string(GetTickCount64()) + ".sql");
    std::ofstream(file, std::ios::binary) << "CREATE TABLE f (v TEXT)\r\nGO\r\nINSERT INTO f VALUES ('x')\r\n";
    EXPECT_STREQ(execute(connectionString.c_str(), file.string().c_str(), TRUE, TRUE), "OK.");
    std::filesystem::remove(file);
    EXPECT_THAT(std::string(execute(connectionString.c_str(), file.string().c_str(), TRUE, TRUE)),
                StartsWith("Cannot open file"));
}

TEST_F(SqlExports, NullPointersAreEmptyTextsAndOnlyTheLowByteOfAFlagCounts)
{
    // An empty script runs nothing; a null connection string names no provider.
    EXPECT_STREQ(execute(connectionString.c_str(), nullptr, FALSE, TRUE), "OK.");
    EXPECT_STRNE(execute(nullptr, "SELECT 1", FALSE, TRUE), "OK.");
    // 256 as the file flag is false: the text is the script itself.
    EXPECT_STREQ(execute(connectionString.c_str(), "CREATE TABLE g (v TEXT)", 256, TRUE), "OK.");
    // 256 as the whole-string flag is false: the connection is built from the string's parts,
    // which name no SQL Server here, so it can't be the SQLite file that answers.
    EXPECT_STRNE(execute(connectionString.c_str(), "CREATE TABLE h (v TEXT)", FALSE, 256), "OK.");
}

TEST_F(SqlExports, ProbesGiveTheirFailureResultsOnAServerThatIsNotSqlServer)
{
    // SQLite knows neither SERVERPROPERTY nor master.dbo.sysdatabases nor CURRENT_USER. Without
    // a display Wine's message boxes return at once.
    EXPECT_STREQ(library.byOrdinal<decltype(GetSQLEditionString)>(10)(connectionString.c_str()), "   ver. ");
    EXPECT_EQ(library.byOrdinal<decltype(DatabaseExists)>(3)(connectionString.c_str(), "inventory"), FALSE);
    EXPECT_EQ(library.byOrdinal<decltype(SQLSysAdminRights)>(9)(connectionString.c_str()), FALSE);
    EXPECT_EQ(library.byOrdinal<decltype(MSSQL_MixedModeAvailable)>(16)(connectionString.c_str()), TRUE);
    EXPECT_EQ(library.byOrdinal<decltype(MSSQL_SetMixedModeAuth)>(15)(nullptr), FALSE);
}

} // namespace
} // namespace orv::setup
