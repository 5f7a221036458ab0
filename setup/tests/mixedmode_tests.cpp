/*
 * Drives the switch of a SQL Server to mixed mode against a fake server and a fake platform, whose
 * waits are only added up. Canned answers are keyed by the exact statement text with its
 * parameters in brackets, and hooks replace the property answer when a chosen statement or a
 * service restart happens. The tests then read the statement log, the message boxes, the noted
 * restarts and the summed waiting time. The remaining tests cover the registry and service names,
 * the stop and start rounds and, on Windows, the real service manager.
 */
#include "sqlserver/mixedmode.h"

#include "fake_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace orv::setup {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// This text is a lookup key for the answers, so it has to match the statement sent character for
// character, the double blank before pVersion included.
const std::string kPropertyQuery =
    "SELECT SERVERPROPERTY('productversion') as  pVersion, SERVERPROPERTY('productlevel') as pLevel, "
    "SERVERPROPERTY('edition') as pEdition, SERVERPROPERTY('IsIntegratedSecurityOnly') as pWinOnly, "
    "SERVERPROPERTY('InstanceName') as pInstance, SERVERPROPERTY('MachineName') as pMachineName, "
    "SERVERPROPERTY('ServerName') as pServerName";
// Both placeholders take the instance name, first as the registry value to read and then as the
// fallback. If the registry has no entry, the name itself comes back as the id.
const std::string kInstanceIdQuery =
    "DECLARE @InstID nvarchar(256); EXEC master..xp_regread N'HKEY_LOCAL_MACHINE', "
    "N'Software\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL\\', ?, @InstID OUTPUT; "
    "SELECT ISNULL(@InstID, ?) AS InstID";
// The key path is the one parameter, and the log shows it in brackets after the statement. The
// value 2 stands for mixed mode.
const std::string kLoginModeWrite = "EXEC master..xp_regwrite N'HKEY_LOCAL_MACHINE', ?, N'LoginMode', N'REG_DWORD', 2";
// The advanced options have to be visible before xp_cmdshell can be configured, which fixes the
// order of the two calls.
const std::string kEnableCommandShell = "EXEC master.dbo.sp_configure 'show advanced options', 1 RECONFIGURE "
                                        "EXEC master.dbo.sp_configure 'xp_cmdshell', 1 RECONFIGURE";
// Asks for the value in effect, so that the state before the switch can be put back afterwards.
const std::string kSettingQuery = "SELECT CAST(value_in_use AS int) AS v FROM master.sys.configurations WHERE name = ?";

// Builds the single row that answers kPropertyQuery. The login mode travels as the text 1 or 0,
// and a null instance describes the default instance.
ResultRow properties(bool windowsOnly, std::optional<std::string> instance = "SQLEXPRESS",
                     std::string version = "9.00.5000.00")
{
    return ResultRow({{"pVersion", version},
                      {"pLevel", "SP4"},
                      {"pEdition", "Express Edition"},
                      {"pWinOnly", windowsOnly ? "1" : "0"},
                      {"pInstance", instance},
                      {"pMachineName", "DBHOST"},
                      {"pServerName", "DBHOST"}});
}

struct Location {
    std::optional<std::string> instance;
    int major;
    const char* instanceId;
    ServerSettingsLocation expected;
};

class SettingsLocation : public testing::TestWithParam<Location> {};

TEST_P(SettingsLocation, DependsOnInstanceAndVersion)
{
    // InstanceName is a plain string, so the default instance is passed as an empty name.
    PSQLServerInfo info;
    info.InstanceName = GetParam().instance.value_or("");
    info.MajorVersion = GetParam().major;
    EXPECT_EQ(settingsLocation(info, GetParam().instanceId), GetParam().expected);
}

// A named instance has its key under its instance id, and its service is MSSQL$ plus the
// upper-cased name: inv_2000 gives MSSQL$INV_2000. The default instance keeps the service name
// MSSQLServer. With major version 8 its key has no id part, while 9, 10 and even 0 lead to
// MSSQL.1.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLocation,
    testing::Values(
        Location{"SQLEXPRESS",
                 9,
                 "MSSQL.2",
                 {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.2\\MSSQLServer", "MSSQL$SQLEXPRESS"}},
        Location{"inv_2000",
                 8,
                 "inv_2000",
                 {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\inv_2000\\MSSQLServer", "MSSQL$INV_2000"}},
        Location{std::nullopt, 8, "", {"SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer", "MSSQLServer"}},
        Location{
            std::nullopt, 9, "", {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer", "MSSQLServer"}},
        Location{
            std::nullopt, 10, "", {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer", "MSSQLServer"}},
        Location{
            std::nullopt, 0, "", {"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer", "MSSQLServer"}}));

// Replaces sleeping and service control. A restart is noted as machine, blank and service, and
// only then does onRestart run, which lets a test change what the server answers from that moment
// on.
class FakePlatform final : public MixedModePlatform {
public:
    void wait(std::chrono::milliseconds duration) override { waited += duration; }
    void restartService(const std::string& machine, const std::string& service) override
    {
        restarts.push_back(machine + " " + service);
        onRestart();
    }

    std::chrono::milliseconds waited{0};
    std::vector<std::string> restarts;
    // Starts as a function that does nothing, because restartService calls it without asking and
    // calling an empty std::function throws.
    std::function<void()> onRestart = [] {};
};

// A named instance in Windows-only mode that can switch, with both settings off beforehand.
struct Switch : testing::Test {
    Switch()
    {
        server.answers.emplace(kPropertyQuery, properties(true));
        server.answers.emplace(kInstanceIdQuery + " [SQLEXPRESS] [SQLEXPRESS]",
                               ResultRow({ResultRow::Column{"InstID", "MSSQL.2"}}));
        // These zeros are the values that the restore statement has to write back at the end.
        server.answers.emplace(kSettingQuery + " [show advanced options]", ResultRow({ResultRow::Column{"v", "0"}}));
        server.answers.emplace(kSettingQuery + " [xp_cmdshell]", ResultRow({ResultRow::Column{"v", "0"}}));
    }

    // One fake fills two parameters, so the statements and the message boxes can be read from the
    // same object.
    bool run() { return MSSQL_SetMixedModeAuth("cs", server, server, platform); }
    // Lets the server report mixed mode once a statement satisfies the trigger. The trigger is
    // captured by copy because the hook outlives this call. The constructor has already filled the
    // key, so emplace would keep the old answer and insert_or_assign is needed.
    void switchesWhen(std::function<bool(const std::string&)> trigger)
    {
        server.afterStatement = [this, trigger](const std::string& statement) {
            if (trigger(statement))
                server.answers.insert_or_assign(kPropertyQuery, properties(false));
        };
    }

    FakeServer server;
    FakePlatform platform;
};

TEST_F(Switch, WritesTheModeRestartsThroughTheServerAndPutsTheShellSettingsBack)
{
    // The text picks out the restart batch, which is sent as one statement, so the server reports
    // mixed mode as soon as the batch has run.
    switchesWhen(
        [](const std::string& statement) { return statement.find("restartSQL.cmd', NO_OUTPUT") != std::string::npos; });
    EXPECT_TRUE(run());
    EXPECT_THAT(server.boxes, IsEmpty());
    EXPECT_THAT(platform.restarts, IsEmpty());
    // One wait of 4000 ms and a single round of 500 ms; every further round would raise the sum.
    EXPECT_EQ(platform.waited, 4000ms + 500ms); // back at the first reconnect round
    EXPECT_THAT(server.log,
                Contains(kLoginModeWrite + " [SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.2\\MSSQLServer]"));
    EXPECT_THAT(server.log, Contains(kEnableCommandShell));
    // The batch builds a command file and then runs it. The first echo creates the file with a
    // single >, which also discards older content, and the later ones append with >>. The service
    // name is quoted, and the browser service is stopped and started after the instance.
    const std::string file = "%SYSTEMROOT%\\restartSQL.cmd";
    EXPECT_THAT(server.log, Contains("EXEC master..xp_cmdshell 'echo @Echo Off> " + file
                                     + "', NO_OUTPUT\n"
                                       "EXEC master..xp_cmdshell 'echo net stop \"MSSQL$SQLEXPRESS\">> "
                                     + file
                                     + "', NO_OUTPUT\n"
                                       "EXEC master..xp_cmdshell 'echo net stop sqlbrowser>> "
                                     + file
                                     + "', NO_OUTPUT\n"
                                       "EXEC master..xp_cmdshell 'echo net start \"MSSQL$SQLEXPRESS\">> "
                                     + file
                                     + "', NO_OUTPUT\n"
                                       "EXEC master..xp_cmdshell 'echo net start sqlbrowser>> "
                                     + file
                                     + "', NO_OUTPUT\n"
                                       "EXEC master..xp_cmdshell '"
                                     + file + "', NO_OUTPUT\n"));
    // The login mode is asked last, after the shell settings have gone back.
    EXPECT_EQ(server.log.back(), kPropertyQuery);
    EXPECT_THAT(server.log, Contains("EXEC master.dbo.sp_configure 'xp_cmdshell', 0 RECONFIGURE "
                                     "EXEC master.dbo.sp_configure 'show advanced options', 0 RECONFIGURE"));
}

// No statement changes the login mode here, so the check after the batch still finds Windows-only
// and service control has to step in. The first half shows that this can rescue the switch, the
// second that a restart without effect gives false and is not repeated.
TEST_F(Switch, AStillWindowsOnlyServerIsRestartedOnceThroughServiceControl)
{
    platform.onRestart = [this] { server.answers.insert_or_assign(kPropertyQuery, properties(false)); };
    EXPECT_TRUE(run());
    EXPECT_THAT(platform.restarts, ElementsAre("DBHOST MSSQL$SQLEXPRESS"));

    platform.onRestart = [] {};
    platform.restarts.clear();
    // The first half left the answer at mixed mode, so it has to be set back before the second
    // run.
    server.answers.insert_or_assign(kPropertyQuery, properties(true));
    EXPECT_FALSE(run());
    EXPECT_THAT(platform.restarts, ElementsAre("DBHOST MSSQL$SQLEXPRESS"));
}

// The server goes down with the restart batch and answers again as `answers` says, by the
// connection attempt after the batch (counting from 1).
struct SlowServer : Switch {
    SlowServer()
    {
        // This takes the same hook that switchesWhen sets, so a test on this fixture cannot use
        // both: the later assignment would replace the earlier one.
        server.afterStatement = [this](const std::string& statement) {
            if (statement.find("restartSQL.cmd', NO_OUTPUT") != std::string::npos)
                down = true;
        };
        // The && matters: as long as down is false, answers is not called and attempts does not
        // grow. Logins before the batch therefore do not shift the numbers. A test has to set
        // answers before it calls run, since an empty std::function would throw here.
        server.beforeOpen = [this] { server.unreachable = down && !answers(++attempts); };
    }
    // Asks for exactly one restore, so a repeated one fails the test as well as a missing one.
    bool restored() const { return std::ranges::count(server.log, kRestore) == 1; }

    // The reverse order of switching on: xp_cmdshell is turned off while the advanced options are
    // still visible.
    static constexpr const char* kRestore = "EXEC master.dbo.sp_configure 'xp_cmdshell', 0 RECONFIGURE "
                                            "EXEC master.dbo.sp_configure 'show advanced options', 0 RECONFIGURE";
    std::function<bool(int)> answers;
    // Stays set after the batch until a test clears it; in the meantime answers decides each login
    // by its number.
    bool down = false;
    int attempts = 0;
};

TEST_F(SlowServer, SettingsGoBackWhenTheServerAnswersOnlyAfterTheReconnectRounds)
{
    // The 30 reconnect rounds fail as attempts 1 to 30, and 31 is the first to get through.
    answers = [](int attempt) { return attempt > 30; }; // at the check, still Windows-only
    platform.onRestart = [this] { server.answers.insert_or_assign(kPropertyQuery, properties(false)); };
    EXPECT_TRUE(run());
    EXPECT_THAT(platform.restarts, ElementsAre("DBHOST MSSQL$SQLEXPRESS"));
    // No login succeeded during the rounds, so the restore must have used a later one.
    EXPECT_TRUE(restored());
    EXPECT_THAT(server.boxes, IsEmpty());
}

TEST_F(SlowServer, SettingsGoBackWhenOnlyTheServiceControlRestartBringsTheServerBack)
{
    // It answers the check, Windows-only, and is gone again until the service is restarted.
    answers = [](int attempt) { return attempt == 31; };
    // Attempt 31 alone gets through, so attempt 32 would fail if the restart did not clear down.
    // Once down is false, answers is no longer asked and logins succeed again.
    platform.onRestart = [this] {
        down = false;
        server.answers.insert_or_assign(kPropertyQuery, properties(false));
    };
    EXPECT_TRUE(run());
    EXPECT_TRUE(restored());
    // Here the restore follows the mode check, while in the quick case the property query is the
    // last statement.
    EXPECT_EQ(server.log.back(), kRestore);
}

TEST_F(SlowServer, AServerThatNeverComesBackCostsNoFurtherLoginForTheSettings)
{
    answers = [](int) { return false; };
    EXPECT_TRUE(run());          // the check could not ask it: taken as mixed mode
    // A login made just to restore the settings would raise this to 32.
    EXPECT_EQ(attempts, 30 + 1); // the reconnect rounds and the check, nothing more
    EXPECT_FALSE(restored());
    // Being taken as mixed mode leaves no reason for a restart through service control.
    EXPECT_THAT(platform.restarts, IsEmpty());
    EXPECT_EQ(server.boxes.size(), 1u); // the check's
}

// Neither switching on the command shell nor reading the earlier settings works here, yet the
// result is true, because the mode was written and the server reports it. Without known earlier
// values nothing is put back.
TEST_F(Switch, ABrokenRestartBatchOrMissingSettingsAreNoFailure)
{
    server.failures.emplace(kEnableCommandShell, "Cannot reconfigure");
    server.failures.emplace(kSettingQuery + " [show advanced options]",
                            "Invalid object name 'master.sys.configurations'.");
    // The mode has to change at the registry write, as the restart batch is not relied on here.
    // starts_with is used because the key path follows the statement in brackets.
    switchesWhen([](const std::string& statement) { return statement.starts_with(kLoginModeWrite); });
    EXPECT_TRUE(run());
    EXPECT_THAT(server.boxes, IsEmpty());
    EXPECT_THAT(server.log, Not(Contains(testing::HasSubstr("sp_configure 'xp_cmdshell', 0"))));
}

TEST_F(Switch, ARefusedModeWriteEndsTheSwitchWithTheServersMessage)
{
    server.failures.emplace(kLoginModeWrite + " [SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.2\\MSSQLServer]",
                            "EXECUTE permission denied on object 'xp_regwrite'");
    EXPECT_FALSE(run());
    // The comparison is exact, and the message has the line feed before the carriage return.
    EXPECT_THAT(server.boxes, ElementsAre("Error while trying to set mixed mode authentication.\n\rReason : "
                                          "EXECUTE permission denied on object 'xp_regwrite'"));
    // No waiting and no shell statement show that the switch ended at the refused write, before
    // the restart was prepared.
    EXPECT_EQ(platform.waited, 0ms);
    EXPECT_THAT(server.log, Not(Contains(kEnableCommandShell)));
}

TEST(InstanceName, ThatCmdWouldActOnIsRefusedBeforeAnythingChanges)
{
    // Percent sign, quote, caret, ampersand and both line break characters mean something to cmd,
    // and the instance name would end up in the net stop and net start lines.
    for (const std::string name : {"A%PATH%", "A\"&calc", "A^B", "A&B", "A\nB", "A\rB"}) {
        FakeServer server;
        FakePlatform platform;
        server.answers.emplace(kPropertyQuery, properties(true, name));
        // The id lookup has a proper answer, so the refusal is due to the name and not to a failed
        // query.
        server.answers.emplace(kInstanceIdQuery + " [" + name + "] [" + name + "]",
                               ResultRow({ResultRow::Column{"InstID", name}}));
        EXPECT_FALSE(MSSQL_SetMixedModeAuth("cs", server, server, platform));
        // An assertion that ends the test, because the next line reads the first box.
        ASSERT_EQ(server.boxes.size(), 1u) << name;
        EXPECT_THAT(server.boxes[0], testing::EndsWith("cannot go into a command line"));
        EXPECT_THAT(server.log, Not(Contains(testing::HasSubstr("xp_regwrite"))));
        EXPECT_THAT(server.log, Not(Contains(testing::HasSubstr("xp_cmdshell"))));
    }
}

TEST_F(Switch, AnUnreachableServerGivesTwoBoxesAndNoRestart)
{
    server.unreachable = true;
    EXPECT_FALSE(run());
    // Two steps report the same failure: first the property query, then the switch that depended
    // on it.
    ASSERT_EQ(server.boxes.size(), 2u);
    EXPECT_TRUE(server.boxes[0].starts_with("Error while trying to get SQL Edition.\n\rReason : "));
    EXPECT_TRUE(server.boxes[1].starts_with("Error while trying to set mixed mode authentication.\n\rReason : "));
    EXPECT_THAT(platform.restarts, IsEmpty());
    EXPECT_EQ(platform.waited, 0ms);
}

TEST_F(Switch, ADefaultInstanceNeedsNoInstanceId)
{
    // A null instance with major version 8 leads to the key without an id, so the registry is not
    // asked for one. The server already reports mixed mode, and the mode is written all the same.
    server.answers.insert_or_assign(kPropertyQuery, properties(false, std::nullopt, "8.00.2039"));
    EXPECT_TRUE(run());
    EXPECT_THAT(server.log, Not(Contains(testing::HasSubstr("xp_regread"))));
    EXPECT_THAT(server.log, Contains(kLoginModeWrite + " [SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer]"));
}

TEST(MixedModeAvailable, IsTheOppositeOfWindowsOnlyAndTrueWhenUnknown)
{
    FakeServer server;
    server.answers.emplace(kPropertyQuery, properties(true));
    EXPECT_FALSE(MSSQL_MixedModeAvailable("cs", server, server));
    server.answers.insert_or_assign(kPropertyQuery, properties(false));
    EXPECT_TRUE(MSSQL_MixedModeAvailable("cs", server, server));
    server.unreachable = true;
    EXPECT_TRUE(MSSQL_MixedModeAvailable("cs", server, server));
    // This box belongs to the unreachable server. The count is compared again below, to show that
    // an unknown login mode raises none.
    EXPECT_EQ(server.boxes.size(), 1u);

    // A server that does not report its login mode is asked nothing more and taken as mixed.
    server.unreachable = false;
    // Built by hand because properties can only say 1 or 0, not null.
    ResultRow unknownMode({{"pVersion", "9.00.5000.00"},
                           {"pLevel", "SP4"},
                           {"pEdition", "Express Edition"},
                           {"pWinOnly", std::nullopt},
                           {"pInstance", std::nullopt},
                           {"pMachineName", "DBHOST"},
                           {"pServerName", "DBHOST"}});
    server.answers.insert_or_assign(kPropertyQuery, unknownMode);
    EXPECT_TRUE(MSSQL_MixedModeAvailable("cs", server, server));
    EXPECT_EQ(server.boxes.size(), 1u);
}

// Records the calls a restart makes; the service stops and runs after a given number of requests.
struct FakeServiceManager {
    // Notes just whether a database was named, and writes the access mask in decimal.
    bool ConnectManager(const std::string& machine, const char* database, unsigned long access)
    {
        calls.push_back("connect " + machine + (database ? " db" : "") + " " + std::to_string(access));
        return reachable;
    }
    bool OpenServiceByName(const std::string& name)
    {
        calls.push_back("open " + name);
        return true;
    }
    // The comma operator counts the request and then returns true, so a request is accepted even
    // while the service has not changed state.
    bool SendStop() { return ++stops, true; }
    bool SendStart() { return ++starts, true; }
    // The state follows from the number of requests alone. With stopsNeeded at 3, two requests
    // leave the service unstopped and the third stops it.
    bool IsStopped() const { return stops >= stopsNeeded; }
    bool IsRunning() const { return starts >= startsNeeded; }

    bool reachable = true;
    int stopsNeeded = 1;
    int startsNeeded = 1;
    int stops = 0;
    int starts = 0;
    std::vector<std::string> calls;
};

TEST(ServiceControlRestart, StopsAndStartsInRoundsOfHalfASecond)
{
    FakePlatform platform;
    FakeServiceManager manager;
    manager.stopsNeeded = 3;
    manager.startsNeeded = 2;
    restartThroughServiceControl(manager, "DBHOST", "MSSQLServer", platform);
    // 983103 is 0xF003F in decimal, the mask that the Windows test below passes as well.
    EXPECT_THAT(manager.calls, ElementsAre("connect DBHOST 983103", "open MSSQLServer"));
    EXPECT_EQ(manager.stops, 3);
    EXPECT_EQ(manager.starts, 2);
    // Three stop rounds, one pause in between and two start rounds: 1500 + 500 + 1000 = 3000 ms.
    EXPECT_EQ(platform.waited, 3 * 500ms + 500ms + 2 * 500ms);

    FakeServiceManager stubborn;
    // A need of 100 is out of reach, since each phase gives up after 20 requests. Starting is
    // tried even though the service never reported a stop.
    stubborn.stopsNeeded = stubborn.startsNeeded = 100;
    FakePlatform patient;
    restartThroughServiceControl(stubborn, "DBHOST", "MSSQLServer", patient);
    EXPECT_EQ(stubborn.stops, 20);
    EXPECT_EQ(stubborn.starts, 20);

    FakeServiceManager unreachable;
    unreachable.reachable = false;
    restartThroughServiceControl(unreachable, "DBHOST", "MSSQLServer", patient);
    // A failed connection ends the restart before the first stop request.
    EXPECT_EQ(unreachable.stops, 0);
}

} // namespace
} // namespace orv::setup

#ifdef _WIN32
#include "win/servicemanager.h"

namespace orv::setup {
namespace {

// Wine has a service control manager of its own, so the Windows calls can be checked for real.
TEST(ServiceManager, ReachesTheLocalManagerAndRefusesAnUnknownService)
{
    TServiceManager manager;
    EXPECT_FALSE(manager.SendStop()); // nothing opened yet
    EXPECT_EQ(manager.QueryState(), 0u);
    // An empty machine name means the local computer. The checks after this one say nothing
    // without a connection, so a failure ends the test here.
    ASSERT_TRUE(manager.ConnectManager("", nullptr, 0xF003F));
    EXPECT_FALSE(manager.OpenServiceByName("OrvalisNoSuchService"));
    // The failed open leaves no service to ask, which counts as not running.
    EXPECT_FALSE(manager.IsRunning());
}

} // namespace
} // namespace orv::setup
#endif
