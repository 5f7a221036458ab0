/*
 * Drives the test server through the real FreeTDS driver and checks both ends: what the ODBC
 * client gets back, and what the server logged. Tests start their own servers and share no state.
 * A server is declared before the Connection that uses it, because locals are destroyed in reverse
 * order and the connection then closes while the server still runs. Where no driver is installed,
 * the fixture skips the tests.
 */
#include "testing/tds_test_server.h"

#include "odbc/odbc_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

namespace orv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One ODBC connection through FreeTDS, with the plain C API.
class Connection {
public:
    // A failure to connect is kept in m_error rather than thrown, because one test expects it. The
    // ODBC version has to be set before a connection handle can be allocated, and the login
    // time-out of 5 s before connecting.
    explicit Connection(const TdsTestServer& server)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        SQLSetConnectAttr(m_connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
        std::string text = server.odbcConnectionString();
        m_open = SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        if (!m_open)
            m_error = odbc::diagnostics(SQL_HANDLE_DBC, m_connection);
    }
    ~Connection()
    {
        // ODBC refuses to free a connection handle that is still connected, or an environment that
        // still has connections, so the order is disconnect, connection, environment.
        if (m_open)
            SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() const { return m_open; }
    const std::string& error() const { return m_error; }

    // The first column of the first row as text, "(no rows)", or what the driver said on failure.
    std::string query(std::string sql)
    {
        // sql is a copy because the ODBC call takes a non-const pointer. A statement without a
        // result set, such as an INSERT, fails at SQLFetch and so leaves "(no rows)".
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement);
        std::string result = "(no rows)";
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
            result = odbc::diagnostics(SQL_HANDLE_STMT, statement);
        } else if (SQL_SUCCEEDED(SQLFetch(statement))) {
            // Holds 255 characters and the terminator; longer text arrives cut.
            char value[256] = {};
            SQLLEN length = 0;
            SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length);
            result = length == SQL_NULL_DATA ? "NULL" : value;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return result;
    }

    // How many columns the driver says a prepared statement has before it runs, or -1.
    int columnsBeforeExecution(std::string sql)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement);
        // A statement without a result set has 0 columns, so failure needs a value of its own, -1.
        SQLSMALLINT columns = -1;
        if (!SQL_SUCCEEDED(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))
            || !SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)))
            columns = -1;
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return columns;
    }

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    bool m_open = false;
    std::string m_error;
};

class TdsTestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (freeTdsDriverPath().empty())
            GTEST_SKIP() << "no FreeTDS ODBC driver on this machine";
    }
};

TEST_F(TdsTestServerTest, AnswersRulesGivenAtStartAndAtRunTimeAndLogsTheirTexts)
{
    TdsServerOptions options;
    options.expectJson =
        R"json([{"text": "SELECT Name FROM Probe", "columns": [{"name": "Name", "type": "varchar(20)"}],
                             "rows": [["first"]]}])json";
    TdsTestServer server(options);
    Connection connection(server);
    ASSERT_TRUE(connection.open()) << connection.error() << server.describeRequests();

    EXPECT_EQ(connection.query("SELECT Name FROM Probe"), "first");
    // New rules go in front, so this one wins until its single use is spent; the rule given at
    // start then answers again.
    server.expect(R"json([{"text": "SELECT Name FROM Probe", "columns": [{"name": "Name", "type": "varchar(20)"}],
                      "rows": [["second"]], "times": 1}])json");
    EXPECT_EQ(connection.query("SELECT Name FROM Probe"), "second");
    EXPECT_EQ(connection.query("SELECT Name FROM Probe"), "first") << "a rule used up gives way to older ones";
    server.clearRules();
    EXPECT_THAT(connection.query("SELECT Name FROM Probe"), HasSubstr("Unexpected statement: SELECT Name FROM Probe"));

    // The statement ran four times, but three runs were answered by rules, so one entry is left.
    EXPECT_THAT(server.unexpectedStatements(), ElementsAre("SELECT Name FROM Probe"));
    EXPECT_THAT(server.describeRequests(), HasSubstr("batch: SELECT Name FROM Probe -> error 50000 (unexpected)"));
}

TEST_F(TdsTestServerTest, ComesBackOnTheSamePortAfterAStop)
{
    TdsTestServer server;
    const int port = server.port();
    // The temporary connection closes at the end of the statement, before the server is stopped.
    ASSERT_TRUE(Connection(server).open());

    server.stop();
    EXPECT_FALSE(Connection(server).open());
    server.start();
    EXPECT_EQ(server.port(), port);
    Connection connection(server);
    ASSERT_TRUE(connection.open()) << connection.error();
    EXPECT_EQ(connection.query("SELECT @@TRANCOUNT"), "0");
}

TEST_F(TdsTestServerTest, DuplicateKeyReachesTheDriverWithTheStatementsEnd)
{
    TdsServerOptions options;
    options.schemaFile = ORV_SQLSERVER_SCHEMA;
    TdsTestServer server(options);
    Connection connection(server);
    ASSERT_TRUE(connection.open()) << connection.error();

    EXPECT_EQ(connection.query("INSERT INTO [tblsafeguids] ([guid]) VALUES ('{A}')"), "(no rows)");
    // The second key differs in case and by a trailing blank, yet counts as equal to '{A}'. The
    // message names the table as dbo.tblsafeguids, not as this statement spells it, and quotes the
    // new value with its blank.
    const std::string error = connection.query("INSERT INTO dbo.TBLSAFEGUIDS ([guid]) VALUES ('{a} ')");
    EXPECT_THAT(error, HasSubstr("Violation of PRIMARY KEY constraint 'PK_tblsafeguids'. Cannot insert duplicate key "
                                 "in object 'dbo.tblsafeguids'. The duplicate key value is ({a} )."));
    EXPECT_THAT(error, HasSubstr("The statement has been terminated."));
    EXPECT_TRUE(server.unexpectedStatements().empty()) << server.describeRequests();
}

TEST_F(TdsTestServerTest, DescribesPreparedStatementsBeforeTheyRun)
{
    TdsServerOptions options;
    options.schemaFile = ORV_SQLSERVER_SCHEMA;
    options.expectJson = R"json([{"text": "SELECT a, b FROM Rule", "columns": [{"name": "a", "type": "int"},
                                 {"name": "b", "type": "money"}], "rows": []}])json";
    TdsTestServer server(options);
    Connection connection(server);
    ASSERT_TRUE(connection.open()) << connection.error();

    // The columns come from the schema's table for the first statement and from the rule, though
    // it has no rows, for the second; a DELETE has none.
    EXPECT_EQ(connection.columnsBeforeExecution("SELECT * FROM [tblComputers] WHERE [Computername] = ?"), 3);
    EXPECT_EQ(connection.columnsBeforeExecution("SELECT a, b FROM Rule"), 2);
    EXPECT_EQ(connection.columnsBeforeExecution("DELETE FROM [tblComputers] WHERE [Computername] = ?"), 0);
    EXPECT_THAT(server.describeRequests(), HasSubstr("rpc sp_prepare: SELECT * FROM [tblComputers]"));
    EXPECT_TRUE(server.unexpectedStatements().empty()) << server.describeRequests();
}

TEST_F(TdsTestServerTest, RefusesRulesItCannotReadAndReportsWhyItCannotStart)
{
    TdsTestServer server;
    // The misspelled key "colums" makes the server answer something other than ok, which expect()
    // turns into the exception.
    EXPECT_THROW(server.expect(R"json([{"text": "SELECT 1", "colums": []}])json"), std::runtime_error);

    TdsServerOptions options;
    options.schemaFile = "/nonexistent/schema.sql";
    try {
        TdsTestServer broken(options);
        ADD_FAILURE() << "started without its schema";
    } catch (const std::runtime_error& error) {
        // The path reaches the message through the child's standard error, which start() reads
        // back from its file.
        EXPECT_THAT(error.what(), HasSubstr("/nonexistent/schema.sql"));
    }
}

} // namespace
} // namespace orv::testing
