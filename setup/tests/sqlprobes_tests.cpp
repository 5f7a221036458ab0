#include "sqlserver/sqlprobes.h"

#include "fake_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orv::setup {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Serves as the key under which answers are stored, so it has to equal the statement the probe
// sends character for character, including the two spaces before pVersion.
const std::string kPropertyQuery =
    "SELECT SERVERPROPERTY('productversion') as  pVersion, SERVERPROPERTY('productlevel') as pLevel, "
    "SERVERPROPERTY('edition') as pEdition, SERVERPROPERTY('IsIntegratedSecurityOnly') as pWinOnly, "
    "SERVERPROPERTY('InstanceName') as pInstance, SERVERPROPERTY('MachineName') as pMachineName, "
    "SERVERPROPERTY('ServerName') as pServerName";

using Value = std::optional<std::string>;

// Builds the row a server would return. A null instance stands for the default instance, and
// pServerName follows from it: "SQLEXPRESS" gives "DBHOST\SQLEXPRESS", null gives plain "DBHOST".
ResultRow properties(Value version, Value instance = std::nullopt, Value edition = "Standard Edition")
{
    return ResultRow({{"pVersion", version},
                      {"pLevel", "SP2"},
                      {"pEdition", edition},
                      {"pWinOnly", "1"},
                      {"pInstance", instance},
                      {"pMachineName", "DBHOST"},
                      {"pServerName", instance ? "DBHOST\\" + *instance : "DBHOST"}});
}

struct Version {
    const char* productVersion;
    const char* versionName;
    int major;
    // Name, edition and level joined by single spaces, then " ver. " and the version. An empty
    // version name therefore leaves a leading space.
    const char* editionString;
};

class ServerVersion : public testing::TestWithParam<Version> {};

TEST_P(ServerVersion, NamesTheVersionAndFormatsTheEditionString)
{
    FakeServer server;
    server.answers.emplace(kPropertyQuery, properties(GetParam().productVersion));
    // The fake is passed twice because it plays two roles, the server that is queried and the
    // receiver of message boxes.
    const PSQLServerInfo info = QuerySQLServerInfo("Provider=SQLOLEDB.1;Data Source=DBHOST", server, server);
    EXPECT_EQ(info.VersionName, GetParam().versionName);
    EXPECT_EQ(info.MajorVersion, GetParam().major);
    EXPECT_EQ(GetSQLEditionString("cs", server, server), GetParam().editionString);
    EXPECT_THAT(server.boxes, IsEmpty());
}

// The major number is the part before the first dot, so 10.0 and 10.50 both read as "SQL Server
// 2008". The rows for 11 and 16 have no name but still report their major number.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerVersion,
    testing::Values(
        Version{"7.00.623", "SQL Server 7", 7, "SQL Server 7 Standard Edition SP2 ver. 7.00.623"},
        Version{"8.00.2039", "SQL Server 2000", 8, "SQL Server 2000 Standard Edition SP2 ver. 8.00.2039"},
        Version{"9.00.5000.00", "SQL Server 2005", 9, "SQL Server 2005 Standard Edition SP2 ver. 9.00.5000.00"},
        Version{"10.0.5500.0", "SQL Server 2008", 10, "SQL Server 2008 Standard Edition SP2 ver. 10.0.5500.0"},
        Version{"10.50.6000.34", "SQL Server 2008", 10, "SQL Server 2008 Standard Edition SP2 ver. 10.50.6000.34"},
        Version{"11.0.7001.0", "", 11, " Standard Edition SP2 ver. 11.0.7001.0"},
        Version{"16.0.1000.6", "", 16, " Standard Edition SP2 ver. 16.0.1000.6"}));

TEST(ServerProperties, FillsEveryFieldOfTheRecord)
{
    FakeServer server;
    server.answers.emplace(kPropertyQuery, properties("9.00.5000.00", "SQLEXPRESS"));
    const PSQLServerInfo expected{
        "SQL Server 2005", "9.00.5000.00",       "SP2", "Standard Edition", true, "SQLEXPRESS",
        "DBHOST",          "DBHOST\\SQLEXPRESS", 9};
    EXPECT_EQ(QuerySQLServerInfo("cs", server, server), expected);

    // insert_or_assign is needed here: emplace would keep the row already stored under this key,
    // and the named instance would be answered again.
    server.answers.insert_or_assign(kPropertyQuery, properties("9.00.5000.00", std::nullopt));
    EXPECT_EQ(QuerySQLServerInfo("cs", server, server).InstanceName, ""); // the default instance
}

// With every part empty, the edition string shrinks to its separators, three spaces and "ver. ",
// which is how callers see a failure.
TEST(ServerProperties, AFailureShowsOneBoxAndLeavesTheRecordEmpty)
{
    struct Case {
        const char* what;
        std::optional<ResultRow> answer;
        const char* reason;
    };
    // Each row breaks a different step. The reason quotes the piece that was rejected: "9" is
    // quoted whole for want of a dot, while "nine.0" is split first and only "nine" is reported.
    const std::vector<Case> cases = {
        {"NULL edition", properties("9.00.1399", std::nullopt, std::nullopt), "Column 'pEdition' is NULL"},
        {"no dot", properties("9", std::nullopt), "'9' is not a valid product version"},
        {"not a number", properties("nine.0", std::nullopt), "'nine' is not a valid integer value"},
        {"unreachable", std::nullopt, "[Microsoft][ODBC Driver 18 for SQL Server]Login timeout expired"},
    };
    for (const auto& c : cases) {
        FakeServer server;
        // A case without a row means the connection itself fails.
        server.unreachable = !c.answer;
        if (c.answer)
            server.answers.emplace(kPropertyQuery, *c.answer);
        EXPECT_EQ(GetSQLEditionString("cs", server, server), "   ver. ") << c.what;
        EXPECT_THAT(server.boxes,
                    ElementsAre(std::string("Error while trying to get SQL Edition.\n\rReason : ") + c.reason))
            << c.what;
    }
}

TEST(SysAdminRights, HoldForTheDatabaseOwnerInAnyLetterCase)
{
    // "dbo2" makes sure the whole name is compared and not just its start. A NULL user counts as
    // no rights.
    for (const auto& [user, expected] : std::vector<std::pair<Value, bool>>{
             {"dbo", true}, {"DBO", true}, {"guest", false}, {"dbo2", false}, {std::nullopt, false}}) {
        FakeServer server;
        server.answers.emplace("SELECT CURRENT_USER as CUser", ResultRow({ResultRow::Column{"CUser", user}}));
        EXPECT_EQ(SQLSysAdminRights("cs", server), expected) << user.value_or("NULL");
    }
    FakeServer unreachable;
    unreachable.unreachable = true;
    // Unlike the edition probe, this one takes no message box argument, so a failed connection
    // shows up only as false.
    EXPECT_FALSE(SQLSysAdminRights("cs", unreachable));
    EXPECT_THAT(unreachable.boxes, IsEmpty());
}

TEST(DatabaseExistence, PassesTheNameAsAParameterSoTheStatementNeverChanges)
{
    FakeServer server;
    const std::string query = "SELECT name FROM master.dbo.sysdatabases WHERE name = ?";
    // The fake appends the parameter in brackets to the statement, so this answer belongs to the
    // name O'Brien alone. The second name has no answer and reads as a missing database.
    server.answers.emplace(query + " [O'Brien]", ResultRow({ResultRow::Column{"name", "O'Brien"}}));
    EXPECT_TRUE(DatabaseExists("cs", "O'Brien", server));
    EXPECT_FALSE(DatabaseExists("cs", "x'; DROP DATABASE inventory; --", server));
    EXPECT_THAT(server.log,
                ElementsAre("open cs", query + " [O'Brien]", "open cs", query + " [x'; DROP DATABASE inventory; --]"));
    server.unreachable = true;
    EXPECT_FALSE(DatabaseExists("cs", "O'Brien", server));
}

TEST(ScriptFailure, WithoutAMessageStillReadsAsAFailure)
{
    // A message of nothing but white space is treated like an empty one. Otherwise the caller
    // would get a blank text that explains nothing.
    for (const char* message : {"", " \r\n\t"}) {
        FakeServer server;
        server.failures.emplace("SELECT 1", message);
        EXPECT_EQ(ExecuteSQLScript("cs", "SELECT 1", false, true, server), kUnknownFailure);
    }
}

struct ValueLookup {
    const char* connectionString;
    const char* key;
    const char* value;
};

class ConnectionStringValue : public testing::TestWithParam<ValueLookup> {};

TEST_P(ConnectionStringValue, IsTheTextAfterTheExactKeyUpToTheNextSemicolon)
{
    EXPECT_EQ(GetConnectionStringValue(GetParam().connectionString, GetParam().key), GetParam().value);
}

// The key is found by plain, case-sensitive search, and the first match wins, even inside a longer
// word: "XData Source=y" yields "y". One character after the key is dropped without being checked,
// so "User ID =sa;" loses the space and yields "=sa". A missing key, an empty value and a key at
// the very end all give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionStringValue,
    testing::Values(ValueLookup{"Provider=SQLOLEDB.1;Data Source=DB\\SQL;User ID=sa;Password=p w", "Data Source",
                                "DB\\SQL"},
                    ValueLookup{"Provider=SQLOLEDB.1;Data Source=DB;User ID=sa;Password=p w", "Password", "p w"},
                    ValueLookup{"Provider=SQLOLEDB.1;user id=sa", "User ID", ""},
                    ValueLookup{"Provider=SQLOLEDB.1;User ID =sa;", "User ID", "=sa"},
                    ValueLookup{"Initial Catalog=;Data Source=x", "Initial Catalog", ""},
                    ValueLookup{"Data Source=x;MyData Source=y", "Data Source", "x"},
                    ValueLookup{"XData Source=y", "Data Source", "y"}, ValueLookup{"Data Source", "Data Source", ""},
                    ValueLookup{"", "Data Source", ""}));

} // namespace
} // namespace orv::setup
