// The program end to end: started as a child process against a recording loopback server.
// Natively the environment decides the user values; under Wine, which sets USERNAME and
// USERDOMAIN itself, the test checks that the values Windows reports are the ones sent.

#include "core/scan_request.h"
#include "testing/child_process.h"
#include "testing/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orv::trigger {
namespace {

using orv::testing::EnvironmentChanges;
using orv::testing::LoopbackHttpServer;
using orv::testing::ProgramRun;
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

std::string portOf(const LoopbackHttpServer& server) { return std::to_string(server.port()); }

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
        {"127.0.0.1", portOf(accepted)},
        {"127.0.0.1", portOf(redirected)},
        {"127.0.0.1", portOf(missing)},
        {"127.0.0.1", std::to_string(LoopbackHttpServer::closedPort())},
        {"no-such-host.invalid", "9524"},
        {""},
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

TEST(TriggerProgram, GivesUpOnAServiceThatNeverAnswers)
{
    auto server = LoopbackHttpServer::silent();
    const ProgramRun run = runTrigger({"127.0.0.1", portOf(server)});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.elapsed, kConnectTimeout + kRequestTimeout + std::chrono::seconds(5));
    EXPECT_THAT(server.requestLines(), SizeIs(1));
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
    EXPECT_EQ(run.standardError, "Connection to server failed\n");

    run = runTrigger({"127.0.0.1", portOf(refused)});
    EXPECT_THAT(run.standardOutput, IsEmpty());
    EXPECT_THAT(run.standardError, IsEmpty());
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
