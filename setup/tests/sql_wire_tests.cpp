// The SQL Server exports through the DLL as the installer calls them, under Wine and over SQL
// Server's own protocol: Wine's odbc32 hands the calls to the host's unixODBC, a test-only
// odbcinst.ini registers FreeTDS under the SQL Server driver names, and FreeTDS reaches TDS test
// servers that the test run starts on the host (setup/tests/CMakeLists.txt), one for each server
// played here. Each server logs every request, so the tests see the exact statements sent.

#include "export_library.h"
#include "sqlserver/probe_queries.h"
#include "testing/tds_request_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orv::setup {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder of the servers' state, in Wine's Z: drive; empty when the run started none.
std::string wireFolder()
{
    const char* folder = std::getenv("ORV_SETUP_WIRE");
    return folder ? folder : "";
}

// What the driver manager traced, in Wine's Z: drive.
std::string odbcTrace()
{
    const char* path = std::getenv("ORV_SETUP_ODBC_TRACE");
    return path ? fileText(path) : "";
}

// One request as the server logged it.
struct Request {
    std::string kind; // "login", "batch", "rpc", ...
    std::string text; // the statement, or the login's user
    std::vector<std::string> params;
    bool failed = false;
};

Request requestOf(const std::string& line)
{
    return {orv::testing::requestLogField(line, "kind"), orv::testing::requestLogField(line, "text"),
            orv::testing::requestLogParameters(line), line.find("\"error\": null") == std::string::npos};
}

// A TDS test server the run started: where it listens, and what it was sent from the moment
// this object was made on.
class TestServer {
public:
    explicit TestServer(const std::string& name)
        : m_folder(wireFolder() + "/" + name), m_port(fileText(m_folder + "/port")),
          m_logStart(fileText(logPath()).size())
    {
        while (!m_port.empty() && (m_port.back() == '\n' || m_port.back() == '\r'))
            m_port.pop_back();
    }

    bool running() const { return !m_port.empty(); }
    const std::string& port() const { return m_port; }

    // The installer's connection string for this server.
    std::string connectionString(const std::string& password = "Orvalis-Test-1", const std::string& more = "") const
    {
        return "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=" + password
               + ";Initial Catalog=master;Data Source=127.0.0.1," + m_port + more;
    }
    // The same with the Windows account that runs the test.
    std::string windowsConnectionString() const
    {
        return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=master;Data Source=127.0.0.1," + m_port;
    }

    std::vector<Request> requests() const
    {
        std::istringstream lines(fileText(logPath()).substr(m_logStart));
        std::vector<Request> requests;
        for (std::string line; std::getline(lines, line);)
            requests.push_back(requestOf(line));
        return requests;
    }
    // The statements only, in the order they arrived.
    std::vector<Request> statements() const
    {
        std::vector<Request> statements;
        for (const auto& request : requests())
            if (request.kind == "batch" || request.kind == "rpc")
                statements.push_back(request);
        return statements;
    }
    std::vector<std::string> statementTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& statement : statements())
            texts.push_back(statement.text);
        return texts;
    }

private:
    std::string logPath() const { return m_folder + "/log.jsonl"; }

    std::string m_folder;
    std::string m_port;
    std::size_t m_logStart;
};

class OverTheWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (wireFolder().empty())
            GTEST_SKIP() << "no TDS test servers: ORV_SETUP_WIRE is not set";
    }

    ExportLibrary library;
    decltype(&DatabaseExists) databaseExists = library.byOrdinal<decltype(DatabaseExists)>(3);
    decltype(&SQLSysAdminRights) sysAdminRights = library.byOrdinal<decltype(SQLSysAdminRights)>(9);
    decltype(&GetSQLEditionString) editionString = library.byOrdinal<decltype(GetSQLEditionString)>(10);
    decltype(&ExecuteSQLScript) executeScript = library.byOrdinal<decltype(ExecuteSQLScript)>(11);
    decltype(&MSSQL_SetMixedModeAuth) setMixedMode = library.byOrdinal<decltype(MSSQL_SetMixedModeAuth)>(15);
    decltype(&MSSQL_MixedModeAvailable) mixedModeAvailable = library.byOrdinal<decltype(MSSQL_MixedModeAvailable)>(16);
};

TEST_F(OverTheWire, TheMappedConnectionStringReachesFreeTdsUnderTheSqlServerDriverName)
{
    const TestServer server("sql2022");
    ASSERT_TRUE(server.running());
    EXPECT_EQ(sysAdminRights(server.connectionString().c_str()), TRUE);

    // The driver manager's trace shows what reached the driver, the password masked: the
    // provider's keywords mapped, the ones ODBC has no use for left out.
    const std::string trace = odbcTrace();
    EXPECT_THAT(trace, HasSubstr("Str In = [Driver=ODBC Driver 17 for SQL Server;UID=sa;PWD=**************;"
                                 "Database=master;Server=127.0.0.1,"
                                 + server.port() + ";]"));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().kind, "login");
    EXPECT_EQ(requests.front().text, "sa");
}

struct EditionCase {
    const char* server;
    const char* edition;
    BOOL mixedMode;
};

TEST_F(OverTheWire, GetSQLEditionStringAndMixedModeReadTheProbeOfEachServer)
{
    const EditionCase cases[] = {
        {"sql2000", "SQL Server 2000 Standard Edition SP4 ver. 8.00.2039", TRUE},
        {"sql2005express", "SQL Server 2005 Express Edition SP4 ver. 9.00.5000.00", FALSE},
        {"sql2008r2", "SQL Server 2008 Enterprise Edition (64-bit) SP3 ver. 10.50.6000.34", TRUE},
        {"sql2012", " Developer Edition (64-bit) SP4 ver. 11.0.7001.0", TRUE},
        {"sql2019", " Express Edition (64-bit) RTM ver. 15.0.2000.5", TRUE},
        {"sql2022", " Enterprise Edition: Core-based Licensing (64-bit) RTM ver. 16.0.1000.6", TRUE},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.server);
        const TestServer server(each.server);
        ASSERT_TRUE(server.running());
        const std::string connection = server.connectionString();
        EXPECT_STREQ(editionString(connection.c_str()), each.edition);
        EXPECT_EQ(mixedModeAvailable(connection.c_str()), each.mixedMode);
        EXPECT_THAT(server.statementTexts(),
                    ElementsAre(probe_queries::kServerProperties, probe_queries::kServerProperties));
    }
}

TEST_F(OverTheWire, ARefusedLoginGivesEachExportItsFailureResult)
{
    const TestServer server("sql2022");
    ASSERT_TRUE(server.running());
    const std::string refused = server.connectionString("wrong");
    EXPECT_STREQ(editionString(refused.c_str()), "   ver. ");
    EXPECT_EQ(sysAdminRights(refused.c_str()), FALSE);
    EXPECT_EQ(databaseExists(refused.c_str(), "inventory"), FALSE);
    EXPECT_EQ(mixedModeAvailable(refused.c_str()), TRUE);
    EXPECT_THAT(std::string(executeScript(refused.c_str(), "SELECT 1", FALSE, TRUE)),
                HasSubstr("Login failed for user 'sa'."));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.kind, "login");
        EXPECT_TRUE(request.failed);
    }
}

TEST_F(OverTheWire, SysAdminRightsIsTheDatabaseOwnerOnly)
{
    const TestServer owner("sql2022");
    const TestServer guest("sql2012");
    ASSERT_TRUE(owner.running() && guest.running());
    EXPECT_EQ(sysAdminRights(owner.connectionString().c_str()), TRUE);
    EXPECT_EQ(sysAdminRights(guest.connectionString().c_str()), FALSE);
    EXPECT_THAT(owner.statementTexts(), ElementsAre(probe_queries::kCurrentUser));
    EXPECT_THAT(guest.statementTexts(), ElementsAre(probe_queries::kCurrentUser));
}

TEST_F(OverTheWire, DatabaseExistsSendsTheNameAsAParameterWhateverItHolds)
{
    const TestServer server("sql2022");
    ASSERT_TRUE(server.running());
    const std::string connection = server.connectionString();
    const char* hostile = "x' OR name <> '' --";
    EXPECT_EQ(databaseExists(connection.c_str(), "inventory"), TRUE);
    EXPECT_EQ(databaseExists(connection.c_str(), "archive"), FALSE);
    EXPECT_EQ(databaseExists(connection.c_str(), hostile), FALSE);

    const std::string sent = "SELECT name FROM master.dbo.sysdatabases WHERE name = @P1";
    const auto statements = server.statements();
    ASSERT_EQ(statements.size(), 3u);
    const char* names[] = {"inventory", "archive", hostile};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(statements[i].text, sent);
        EXPECT_THAT(statements[i].params, ElementsAre(names[i]));
    }
}

TEST_F(OverTheWire, ExecuteSQLScriptSendsBatchByBatchAndStopsAtTheFirstError)
{
    const TestServer server("scripts");
    ASSERT_TRUE(server.running());
    const std::string connection = server.connectionString();
    const char* script = "CREATE TABLE one (v int)\r\ngo\r\nINSERT INTO one VALUES (1)\nGO\n"
                         "INSERT INTO one VALUES ('GO') Go DROP TABLE one";
    const char* failing = "CREATE TABLE one (v int)\nGO\nINSERT INTO one VALUES (1)\nGO\n"
                          "INSERT INTO missing VALUES (3)\nGO\nDROP TABLE one\n";
    const auto file = std::filesystem::temp_directory_path() / ("orvsetup-wire-" + std::to_string(GetTickCount64()));
    std::ofstream(file, std::ios::binary) << failing;

    // The whole string, then its parts, each with the script as text and as a file.
    for (const BOOL whole : {TRUE, FALSE}) {
        SCOPED_TRACE(whole ? "whole" : "by parts");
        const TestServer scripts("scripts");
        EXPECT_STREQ(executeScript(connection.c_str(), script, FALSE, whole), "OK.");
        EXPECT_STREQ(executeScript(connection.c_str(), failing, FALSE, whole),
                     "[FreeTDS][SQL Server]Invalid object name 'missing'.");
        EXPECT_STREQ(executeScript(connection.c_str(), file.string().c_str(), TRUE, whole),
                     "[FreeTDS][SQL Server]Invalid object name 'missing'.");
        const std::vector<std::string> sent = scripts.statementTexts();
        ASSERT_EQ(sent.size(), 10u);
        EXPECT_THAT(std::vector(sent.begin(), sent.begin() + 4),
                    ElementsAre("CREATE TABLE one (v int)\r\n", "\r\nINSERT INTO one VALUES (1)\n",
                                "\nINSERT INTO one VALUES ('GO') ", " DROP TABLE one"));
        // The failing script, twice: the batch after the error never arrives.
        for (const std::size_t start : {4u, 7u})
            EXPECT_THAT(std::vector(sent.begin() + start, sent.begin() + start + 3),
                        ElementsAre("CREATE TABLE one (v int)\n", "\nINSERT INTO one VALUES (1)\n",
                                    "\nINSERT INTO missing VALUES (3)\n"));
    }
    std::filesystem::remove(file);
}

// A server that accepts the connection and never answers: each export gives up at the login
// time-out the connection string sets, with its failure result.
TEST_F(OverTheWire, ASilentServerCostsEachExportItsLoginTimeOut)
{
    using Clock = std::chrono::steady_clock;
    const TestServer server("silent");
    ASSERT_TRUE(server.running());
    const std::string connection = server.connectionString("Orvalis-Test-1", ";Connect Timeout=2");
    const char* text = connection.c_str();
    const std::pair<const char*, std::function<bool()>> exports[] = {
        {"GetSQLEditionString", [&] { return std::string(editionString(text)) == "   ver. "; }},
        {"SQLSysAdminRights", [&] { return sysAdminRights(text) == FALSE; }},
        {"DatabaseExists", [&] { return databaseExists(text, "inventory") == FALSE; }},
        {"MSSQL_MixedModeAvailable", [&] { return mixedModeAvailable(text) == TRUE; }},
        {"ExecuteSQLScript", [&] { return std::string(executeScript(text, "SELECT 1", FALSE, TRUE)) != "OK."; }},
    };
    for (const auto& [name, call] : exports) {
        SCOPED_TRACE(name);
        const auto start = Clock::now();
        EXPECT_TRUE(call());
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(1900));
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

// What the switch sends to the named instance SQLEXPRESS (instance id MSSQL.2) up to the batch
// whose command file restarts it.
std::vector<std::string> switchUpToTheRestart()
{
    const std::string file = "%SYSTEMROOT%\\restartSQL.cmd";
    const auto shell = [](const std::string& command) {
        return "EXEC master..xp_cmdshell '" + command + "', NO_OUTPUT\n";
    };
    return {std::string(probe_queries::kServerProperties),
            "DECLARE @InstID nvarchar(256); EXEC master..xp_regread N'HKEY_LOCAL_MACHINE', "
            "N'Software\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL\\', @P1, @InstID OUTPUT; "
            "SELECT ISNULL(@InstID, @P2) AS InstID",
            "EXEC master..xp_regwrite N'HKEY_LOCAL_MACHINE', @P1, N'LoginMode', N'REG_DWORD', 2",
            "SELECT CAST(value_in_use AS int) AS v FROM master.sys.configurations WHERE name = @P1",
            "SELECT CAST(value_in_use AS int) AS v FROM master.sys.configurations WHERE name = @P1",
            "EXEC master.dbo.sp_configure 'show advanced options', 1 RECONFIGURE "
            "EXEC master.dbo.sp_configure 'xp_cmdshell', 1 RECONFIGURE",
            shell("echo @Echo Off> " + file) + shell("echo net stop \"MSSQL$SQLEXPRESS\">> " + file)
                + shell("echo net stop sqlbrowser>> " + file) + shell("echo net start \"MSSQL$SQLEXPRESS\">> " + file)
                + shell("echo net start sqlbrowser>> " + file) + shell(file)};
}

// Connection attempts to the server as the driver manager traced them.
std::size_t connectionAttempts(const TestServer& server)
{
    const std::string trace = odbcTrace();
    const std::string target = "Server=127.0.0.1," + server.port() + ";]";
    std::size_t attempts = 0;
    for (auto at = trace.find(target); at != std::string::npos; at = trace.find(target, at + 1))
        ++attempts;
    return attempts;
}

TEST_F(OverTheWire, SetMixedModeAuthRestartsTheServerAndPutsTheCommandShellBack)
{
    const TestServer server("mixedmode");
    ASSERT_TRUE(server.running());
    EXPECT_EQ(setMixedMode(server.connectionString().c_str()), TRUE);

    auto expected = switchUpToTheRestart();
    expected.push_back("EXEC master.dbo.sp_configure 'xp_cmdshell', 0 RECONFIGURE "
                       "EXEC master.dbo.sp_configure 'show advanced options', 1 RECONFIGURE");
    expected.push_back(std::string(probe_queries::kServerProperties));
    const auto statements = server.statements();
    EXPECT_THAT(server.statementTexts(), ::testing::ElementsAreArray(expected));
    ASSERT_EQ(statements.size(), expected.size());
    EXPECT_THAT(statements[1].params, ElementsAre("SQLEXPRESS", "SQLEXPRESS"));
    EXPECT_THAT(statements[2].params, ElementsAre("SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.2\\MSSQLServer"));
    EXPECT_THAT(statements[3].params, ElementsAre("show advanced options"));
    EXPECT_THAT(statements[4].params, ElementsAre("xp_cmdshell"));
    // Down for two seconds: the first reconnect round after the four-second wait finds it.
    EXPECT_EQ(connectionAttempts(server), 4u);
}

TEST_F(OverTheWire, SetMixedModeAuthGivesUpOnAServerThatNeverComesBack)
{
    const TestServer server("gone");
    ASSERT_TRUE(server.running());
    // The last probe can't reach the server either, and a probe that fails counts as mixed mode.
    EXPECT_EQ(setMixedMode(server.connectionString().c_str()), TRUE);

    EXPECT_THAT(server.statementTexts(), ::testing::ElementsAreArray(switchUpToTheRestart()));
    // The probe and the switch's own connection, thirty reconnect rounds and the last probe;
    // nothing after it, and nothing is put back on a server that is not there.
    EXPECT_EQ(connectionAttempts(server), 33u);
}

// The service stand-in (wire/sql_service_stand_in.cpp) registered in Wine's service manager as a
// default instance's service, with the file it notes its starts and stops in.
class SqlServiceStandIn {
public:
    SqlServiceStandIn()
        : m_manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)),
          m_service(m_manager ? OpenServiceW(m_manager.get(), L"MSSQLSERVER", SERVICE_ALL_ACCESS) : nullptr)
    {}

    bool registered() const { return m_service != nullptr; }

    // Started afresh, with nothing noted yet.
    bool start()
    {
        std::filesystem::remove(record());
        return StartServiceW(m_service.get(), 0, nullptr) && waitFor(SERVICE_RUNNING);
    }
    bool waitFor(DWORD state)
    {
        for (int round = 0; round < 100; ++round) {
            SERVICE_STATUS status{};
            if (QueryServiceStatus(m_service.get(), &status) && status.dwCurrentState == state)
                return true;
            Sleep(100);
        }
        return false;
    }

    std::vector<std::string> noted() const
    {
        std::istringstream lines(fileText(record()));
        std::vector<std::string> events;
        for (std::string line; std::getline(lines, line);)
            events.push_back(line);
        return events;
    }

private:
    static std::string record() { return wireFolder() + "/sql-service.log"; }

    struct ServiceHandleCloser {
        void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
    };
    using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

    ServiceHandle m_manager;
    ServiceHandle m_service;
};

// A default instance still accepting Windows logins only after the command file's restart: the
// switch restarts its service through the service control manager of the server's machine,
// which is the one the test runs on, so Wine's own service manager stops and starts the
// stand-in. The server itself stays Windows-only, so the last check says so.
TEST_F(OverTheWire, SetMixedModeAuthRestartsTheServiceOfAServerStillWindowsOnly)
{
    const TestServer server("windows");
    ASSERT_TRUE(server.running());
    SqlServiceStandIn service;
    ASSERT_TRUE(service.registered());
    ASSERT_TRUE(service.start());

    EXPECT_EQ(setMixedMode(server.windowsConnectionString().c_str()), FALSE);
    EXPECT_THAT(service.noted(), ElementsAre("started", "stopped", "started"));
    service.waitFor(SERVICE_RUNNING);

    const std::string probe(probe_queries::kServerProperties);
    const std::string file = "%SYSTEMROOT%\\restartSQL.cmd";
    const auto shell = [](const std::string& command) {
        return "EXEC master..xp_cmdshell '" + command + "', NO_OUTPUT\n";
    };
    EXPECT_THAT(server.statementTexts(),
                ElementsAre(probe, "EXEC master..xp_regwrite N'HKEY_LOCAL_MACHINE', @P1, N'LoginMode', N'REG_DWORD', 2",
                            "SELECT CAST(value_in_use AS int) AS v FROM master.sys.configurations WHERE name = @P1",
                            "SELECT CAST(value_in_use AS int) AS v FROM master.sys.configurations WHERE name = @P1",
                            "EXEC master.dbo.sp_configure 'show advanced options', 1 RECONFIGURE "
                            "EXEC master.dbo.sp_configure 'xp_cmdshell', 1 RECONFIGURE",
                            shell("echo @Echo Off> " + file) + shell("echo net stop \"MSSQLServer\">> " + file)
                                + shell("echo net stop sqlbrowser>> " + file)
                                + shell("echo net start \"MSSQLServer\">> " + file)
                                + shell("echo net start sqlbrowser>> " + file) + shell(file),
                            "EXEC master.dbo.sp_configure 'xp_cmdshell', 0 RECONFIGURE "
                            "EXEC master.dbo.sp_configure 'show advanced options', 0 RECONFIGURE",
                            probe, probe));
    EXPECT_THAT(server.statements()[1].params,
                ElementsAre("SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer"));
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.kind == "login" && request.failed);
}

TEST_F(OverTheWire, ASilentCallerFindsTheReasonsInItsLogInsteadOfInBoxes)
{
    const TestServer server("sql2022");
    ASSERT_TRUE(server.running());
    const std::string refused = server.connectionString("wrong");
    const auto log = std::filesystem::temp_directory_path() / ("orvsetup-silent-" + std::to_string(GetTickCount64()));

    // Without the variable the box is shown (under Wine without a display it returns at once).
    EXPECT_STREQ(editionString(refused.c_str()), "   ver. ");
    ASSERT_TRUE(SetEnvironmentVariableA("ORVSETUP_ERROR_LOG", log.string().c_str()));
    EXPECT_STREQ(editionString(refused.c_str()), "   ver. ");
    EXPECT_EQ(setMixedMode(refused.c_str()), FALSE);
    SetEnvironmentVariableA("ORVSETUP_ERROR_LOG", nullptr);
    EXPECT_STREQ(editionString(refused.c_str()), "   ver. ");

    std::istringstream lines(fileText(log.string()));
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);)
        entries.push_back(line);
    const auto refusal = [](const std::string& what) {
        return ::testing::AllOf(HasSubstr(" -  " + what + " Reason : "), HasSubstr("Login failed for user 'sa'."),
                                ::testing::EndsWith("\r"));
    };
    // The switch's own probe reports first, then the switch.
    EXPECT_THAT(entries, ElementsAre(refusal("Error while trying to get SQL Edition."),
                                     refusal("Error while trying to get SQL Edition."),
                                     refusal("Error while trying to set mixed mode authentication.")));
    std::filesystem::remove(log);
}

} // namespace
} // namespace orv::setup
