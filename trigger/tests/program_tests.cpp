// The program end to end: started as a child process against a recording loopback server.
// Natively the environment decides the user values; under Wine, which sets USERNAME and
// USERDOMAIN itself, the test checks that the values Windows reports are the ones sent.

#include "core/scan_request.h"
#include "testing/child_process.h"
#include "testing/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <map>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orv::trigger {
namespace {

using orv::testing::EnvironmentChanges;
using orv::testing::LoopbackHttpServer;
using orv::testing::ProgramRun;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr std::chrono::seconds kProgramLimit{60};

ProgramRun runTrigger(const std::vector<std::string>& arguments, const EnvironmentChanges& environment = {})
{
    return orv::testing::runProgram(ORVTRIGGER_PATH, arguments, environment, kProgramLimit);
}

std::string portOf(const LoopbackHttpServer& server)
{
    return std::to_string(server.port());
}

// Everything after "GET /normal?" up to the protocol.
std::string queryOf(const std::string& requestLine)
{
    const std::string prefix = "GET /normal?";
    const auto end = requestLine.rfind(" HTTP/1.1");
    if (!requestLine.starts_with(prefix) || end == std::string::npos)
        return "unexpected request line: " + requestLine;
    return requestLine.substr(prefix.size(), end - prefix.size());
}

TEST(TriggerProgram, ExitsWithZeroWhateverTheOutcome)
{
    LoopbackHttpServer accepted(200, "OK", "thanks");
    LoopbackHttpServer redirected(302, "Found");
    LoopbackHttpServer missing(404, "Not Found");
    const std::vector<std::vector<std::string>> commandLines = {
        {"127.0.0.1", portOf(accepted)},  {"127.0.0.1", portOf(redirected)},
        {"127.0.0.1", portOf(missing)},   {"127.0.0.1", std::to_string(LoopbackHttpServer::closedPort())},
        {"no-such-host.invalid", "9524"}, {""},
    };
    for (const auto& arguments : commandLines) {
        const ProgramRun run = runTrigger(arguments);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << arguments[0];
    }
    EXPECT_THAT(accepted.requestLines(), SizeIs(1));
    EXPECT_THAT(redirected.requestLines(), SizeIs(1));
    EXPECT_THAT(missing.requestLines(), SizeIs(1));
}

// However slowly the service answers (never, or a byte of the status line, the headers or the body
// every 2 s, also of a million-byte body begun with the head on a connection kept alive), the
// program ends at the request's deadline; a logon script waits no longer. The programs run at
// once, so that the test waits for one deadline only.
TEST(TriggerProgram, GivesUpOnASlowServiceAtTheDeadline)
{
    const orv::testing::SlowServices services(std::chrono::seconds(2));
    std::map<std::string, std::future<ProgramRun>> runs;
    for (const auto& [name, port] : services.ports()) {
        const std::vector<std::string> arguments{"127.0.0.1", std::to_string(port)};
        runs[name] = std::async(std::launch::async, [arguments] { return runTrigger(arguments); });
    }
    for (auto& [name, run] : runs) {
        const ProgramRun outcome = run.get();
        EXPECT_FALSE(outcome.timedOut) << name;
        EXPECT_EQ(outcome.exitCode, 0) << name;
        EXPECT_GE(outcome.elapsed, kRequestTimeout - std::chrono::seconds(1)) << name;
        EXPECT_LT(outcome.elapsed, kConnectTimeout + kRequestTimeout + std::chrono::seconds(5)) << name;
    }
}

// A port argument that is not plainly a port is refused before anything is sent: WinHTTP took 0,
// and under Wine also -1 and abc, for port 80, and +20501 for 20501. Every request goes through a
// recording proxy (libcurl and Wine's WinHTTP take it from http_proxy), so one sent to any port
// would show there.
TEST(TriggerProgram, SendsNothingForAPortThatIsNotPlainlyAPort)
{
    LoopbackHttpServer proxy(200, "OK");
    const EnvironmentChanges throughTheProxy{
        {"http_proxy", "http://127.0.0.1:" + portOf(proxy)}, {"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}};
    for (const char* port : {"0", "-1", "abc", "+20501", "65536", " 80", "80x"}) {
        const ProgramRun run = runTrigger({"scan-server.invalid", port}, throughTheProxy);
        EXPECT_FALSE(run.timedOut) << port;
        EXPECT_EQ(run.exitCode, 0) << port;
    }
    EXPECT_THAT(proxy.requestLines(), IsEmpty());

    runTrigger({"scan-server.invalid", "20501"}, throughTheProxy);
    EXPECT_THAT(proxy.requestLines(), ElementsAre(HasSubstr("/normal?")));
}

#ifdef _WIN32

std::string ansi(std::wstring_view text)
{
    std::string bytes(text.size() * 2, '\0');
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

std::string environmentValue(const wchar_t* name)
{
    wchar_t buffer[1024];
    return ansi(std::wstring_view(buffer, GetEnvironmentVariableW(name, buffer, 1024)));
}

TEST(TriggerProgram, SendsWhatWindowsReports)
{
    LoopbackHttpServer server(200, "OK");
    const ProgramRun run = runTrigger({"127.0.0.1", portOf(server)});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_THAT(server.requestLines(), SizeIs(1));

    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &length));
    // Wine has no directory service: the domain comes from the fallback, and there is no site.
    const std::string query = queryOf(server.requestLines()[0]);
    EXPECT_THAT(query, StartsWith("comp=" + encodeQueryValue(ansi(std::wstring_view(computer, length))) + "&domain="));
    EXPECT_THAT(query, EndsWith("&userdomain=" + encodeQueryValue(environmentValue(L"USERDOMAIN"))
                                + "&user=" + encodeQueryValue(environmentValue(L"USERNAME"))));
    EXPECT_THAT(query, Not(HasSubstr("&domain=&")));
    EXPECT_THAT(query, Not(HasSubstr("&site=")));
}

#else

TEST(TriggerProgram, EncodesTheEnvironmentValues)
{
    LoopbackHttpServer server(200, "OK");
    const ProgramRun run =
        runTrigger({"127.0.0.1", portOf(server)}, {{"USERDOMAIN", " ACME CORP "}, {"USERNAME", "J\xC3\xBCrgen"}});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_THAT(server.requestLines(), SizeIs(1));
    EXPECT_THAT(queryOf(server.requestLines()[0]),
                MatchesRegex("comp=[A-Z0-9-]{1,15}&domain=[^&]+&userdomain=ACME\\+CORP&user=J%FCrgen"));
}

TEST(TriggerProgram, SendsTheUnexpandedReferenceForAnUnsetUserDomain)
{
    LoopbackHttpServer server(200, "OK");
    runTrigger({"127.0.0.1", portOf(server)}, {{"USERDOMAIN", std::nullopt}, {"USERNAME", "jdoe"}});
    ASSERT_THAT(server.requestLines(), SizeIs(1));
    EXPECT_THAT(queryOf(server.requestLines()[0]), HasSubstr("&userdomain=%25USERDOMAIN%25&user=jdoe"));
}

TEST(TriggerProgram, ReportsTheOutcomeOnlyWithTheSwitch)
{
    LoopbackHttpServer accepted(200, "OK");
    LoopbackHttpServer refused(404, "Not Found");

    ProgramRun run = runTrigger({"127.0.0.1", portOf(accepted), "/ShowResult"});
    EXPECT_EQ(run.standardOutput, "Connection to server succeeded\n");
    EXPECT_THAT(run.standardError, IsEmpty());

    run = runTrigger({"127.0.0.1", portOf(refused), "/showresult"});
    EXPECT_THAT(run.standardOutput, IsEmpty());
    EXPECT_EQ(
        run.standardError,
        "Connection to server failed\nThe scanning service answered with HTTP status 404, which is no success.\n");

    run = runTrigger({"127.0.0.1", portOf(refused)});
    EXPECT_THAT(run.standardOutput, IsEmpty());
    EXPECT_THAT(run.standardError, IsEmpty());
}

// A refused connection, an HTTP error and a time-out are told apart; the exit status stays 0. The
// programs run at once, so that the test waits for the time-out only.
TEST(TriggerProgram, SaysWhyTheRequestFailed)
{
    LoopbackHttpServer redirected(302, "Found");
    const LoopbackHttpServer silent = LoopbackHttpServer::silent();
    const std::map<std::string, std::vector<std::string>> commandLines{
        {"The server refused the connection",
         {"127.0.0.1", std::to_string(LoopbackHttpServer::closedPort()), "/showresult"}},
        {"The scanning service answered with HTTP status 302", {"127.0.0.1", portOf(redirected), "/showresult"}},
        {"The server did not answer within 10 seconds", {"127.0.0.1", portOf(silent), "/showresult"}},
        {"\"127.0.0.1:42199/other?x=\" is not a host name or address", {"127.0.0.1:42199/other?x=", "/showresult"}},
    };
    std::map<std::string, std::future<ProgramRun>> runs;
    for (const auto& [reason, arguments] : commandLines)
        runs[reason] = std::async(std::launch::async, [command = arguments] { return runTrigger(command); });
    for (auto& [reason, run] : runs) {
        const ProgramRun outcome = run.get();
        EXPECT_EQ(outcome.exitCode, 0) << reason;
        EXPECT_THAT(outcome.standardError, StartsWith("Connection to server failed\n" + reason)) << reason;
    }
}

TEST(TriggerProgram, ShowsTheUsageTextAndSendsNothingWithoutAServer)
{
    const ProgramRun run = runTrigger({"", "/showresult"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, usageText() + "\n");
}

#endif

} // namespace
} // namespace orv::trigger
