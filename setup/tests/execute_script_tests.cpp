// Scripts run for real through an ODBC driver: SQLite's stands in for SQL Server's.

#include "odbc/odbc_session.h"
#include "odbc/odbc_session_factory.h"
#include "sqlserver/sqlprobes.h"
#include "testing/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

namespace orv::setup {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string uniqueName(const std::string& stem)
{
    static std::atomic<int> counter;
    return stem + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-"
           + std::to_string(counter++);
}

// The SQLite driver opens its file on the host side, also under Wine, so it gets a host path.
std::string databasePath()
{
#ifdef _WIN32
    return "/tmp/" + uniqueName("orvsetup-") + ".db";
#else
    return (std::filesystem::temp_directory_path() / (uniqueName("orvsetup-") + ".db")).string();
#endif
}

class SqliteServer final : public SessionFactory {
public:
    SqliteServer() : databaseFile(databasePath()), connectionString("Driver=SQLite3;Database=" + databaseFile) {}
    ~SqliteServer() override
    {
#ifdef _WIN32
        std::filesystem::remove(std::filesystem::path("Z:" + databaseFile), ignored); // the host path, seen from Wine
#else
        std::filesystem::remove(std::filesystem::path(databaseFile), ignored);
#endif
    }

    std::unique_ptr<DatabaseSession> openWhole(const std::string& whole) override
    {
        ++opened;
        return std::make_unique<OdbcSession>(whole);
    }
    std::unique_ptr<DatabaseSession> openByParts(const std::string& server, const std::string& database,
                                                 const std::string& userId, const std::string& password) override
    {
        parts = server + "|" + database + "|" + userId + "|" + password;
        return openWhole(connectionString);
    }

    long long count(const std::string& table)
    {
        return OdbcSession(connectionString).queryFirstRow("SELECT COUNT(*) AS n FROM " + table)->integer("n");
    }

    const std::string databaseFile;
    const std::string connectionString;
    int opened = 0;
    std::string parts;
    std::error_code ignored;
};

TEST(ExecuteScript, RunsEveryStatementAndSaysOk)
{
    SqliteServer server;
    const std::string script =
        "CREATE TABLE t (v TEXT)\ngo\nINSERT INTO t VALUES ('a GO b')\nGO\nINSERT INTO t VALUES ('c')\nGo\n";
    EXPECT_EQ(ExecuteSQLScript(server.connectionString, script, false, true, server), "OK.");
    EXPECT_EQ(server.count("t"), 2);
    EXPECT_EQ(OdbcSession(server.connectionString).queryFirstRow("SELECT v FROM t ORDER BY v")->text("v"), "a GO b");
}

TEST(ExecuteScript, StopsAtTheFirstFailureWithItsMessageOnOneLine)
{
    SqliteServer server;
    const std::string script =
        "CREATE TABLE t (v INTEGER)\nGO\nINSERT INTO missing VALUES (1)\nGO\nINSERT INTO t VALUES (3)";
    const std::string result = ExecuteSQLScript(server.connectionString, script, false, true, server);
    EXPECT_THAT(result, HasSubstr("no such table: missing"));
    EXPECT_THAT(result, AllOf(Not(HasSubstr("\n")), Not(HasSubstr("\r"))));
    EXPECT_EQ(server.count("t"), 0); // the first statement stayed, the third never ran
}

TEST(ExecuteScript, ReadsTheScriptFromAFileBeforeConnecting)
{
    SqliteServer server;
    const auto file = std::filesystem::temp_directory_path() / (uniqueName("script-") + ".sql");
    std::ofstream(file, std::ios::binary) << "CREATE TABLE t (v TEXT)\r\nGO\r\nINSERT INTO t VALUES ('x')\r\n";
    EXPECT_EQ(ExecuteSQLScript(server.connectionString, file.string(), true, true, server), "OK.");
    EXPECT_EQ(server.count("t"), 1);
    std::filesystem::remove(file);

    SqliteServer untouched;
    EXPECT_THAT(ExecuteSQLScript(untouched.connectionString, file.string(), true, true, untouched),
                StartsWith("Cannot open file \"" + file.string() + "\"."));
    EXPECT_EQ(untouched.opened, 0);
}

TEST(ExecuteScript, ByPartsTakesTheFourValuesAsWritten)
{
    SqliteServer server;
    EXPECT_EQ(ExecuteSQLScript("Provider=SQLOLEDB.1;Data Source=DB\\SQL;Initial Catalog=inv;user id=sa;Password=pw",
                               "SELECT 1", false, false, server),
              "OK.");
    EXPECT_EQ(server.parts, "DB\\SQL|inv||pw"); // "user id" is not "User ID": Windows authentication
    ExecuteSQLScript("Data Source=DB;User ID =sa;Password=a;b", "SELECT 1", false, false, server);
    EXPECT_EQ(server.parts, "DB||=sa|a");
}

TEST(ExecuteScript, ReportsAConnectionThatCannotBeOpened)
{
    SqliteServer server;
    const std::string result = ExecuteSQLScript("Driver=No Such Driver;Database=x", "SELECT 1", false, true, server);
    EXPECT_NE(result, "OK.");
    EXPECT_FALSE(result.empty());
}

} // namespace
} // namespace orv::setup

namespace orv::setup {
namespace {

TEST(OdbcSessionFactory, UsesOdbcStringsAsTheyStandAndMapsSqlServerOnes)
{
    SqliteServer sqlite;
    OdbcSessionFactory sessions;
    EXPECT_EQ(ExecuteSQLScript(sqlite.connectionString, "CREATE TABLE t (v TEXT)", false, true, sessions), "OK.");
    EXPECT_EQ(sqlite.count("t"), 0);

    EXPECT_THROW(sessions.openWhole("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"), DatabaseError);
    // A SQL Server string reaches a SQL Server driver, which answers for itself: nobody
    // listens on this loopback port.
    const std::string result =
        ExecuteSQLScript("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;User ID=sa;Password=x;Connect Timeout=5",
                         "SELECT 1", false, true, sessions);
    EXPECT_NE(result, "OK.");
    EXPECT_THAT(result, Not(HasSubstr("names neither")));
}

} // namespace
} // namespace orv::setup

namespace orv::setup {
namespace {

TEST(OdbcSessionFactory, RefusesAConnectionStringTooLongForOdbcInsteadOfCuttingIt)
{
    SqliteServer sqlite;
    OdbcSessionFactory sessions;
    // ODBC takes the length as a 16-bit number: 65,536 more characters would leave exactly the
    // SQLite file's string, and the script would run there.
    const std::string tooLong = sqlite.connectionString + ";X=" + std::string(65536 - 3, 'a');
    EXPECT_EQ(ExecuteSQLScript(tooLong, "CREATE TABLE t (v TEXT)", false, true, sessions),
              "The connection string is too long");
    EXPECT_THAT(ExecuteSQLScript(sqlite.connectionString, "SELECT * FROM t", false, true, sessions),
                HasSubstr("no such table"));
}

TEST(OdbcSessionFactory, GivesUpOnAServerThatAcceptsTheConnectionAndNeverAnswers)
{
    using namespace std::chrono_literals;
    const orv::testing::LoopbackHttpServer silent = orv::testing::LoopbackHttpServer::silent();
    // Nothing in the string limits the login, so the factory's own limit must. FreeTDS is told
    // the protocol version: left to find it, it falls back to Sybase's protocol after the
    // time-out and then never returns from its disconnect.
    const std::string connectionString =
        "Driver=FreeTDS;Server=127.0.0.1;Port=" + std::to_string(silent.port()) + ";TDS_Version=7.4;UID=sa;PWD=x";
    OdbcSessionFactory sessions(SessionTimeouts{2s, 2s});
    auto attempt = std::async(std::launch::async, [&] {
        try {
            sessions.openWhole(connectionString);
            return std::string("connected");
        } catch (const DatabaseError& failure) {
            return std::string(failure.what());
        }
    });
    ASSERT_EQ(attempt.wait_for(1min), std::future_status::ready);
    EXPECT_THAT(attempt.get(), HasSubstr("Timeout expired"));
}

} // namespace
} // namespace orv::setup
