/*
 * Runs runScanRequest on argument lists against fake platforms, so nothing reaches the network or
 * the screen. The fakes keep the requested URLs and the shown messages, and the tests read these
 * back to tell a request that failed from one that was never sent. One table covers accepted
 * command lines and a second the refused ports; the last two tests cover when an outcome is shown
 * and what happens when the platform throws.
 */
#include "core/scan_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace orv::trigger {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records what the program asks of the system, and answers with a fixed outcome.
class FakePlatform final : public TriggerPlatform {
public:
    explicit FakePlatform(bool requestSucceeds = true) : m_requestSucceeds(requestSucceeds) {}

    // The tests compare URLs only up to the question mark, so these values can change without
    // touching the expectations.
    ScanFacts gatherFacts() override { return {"PC042", "ACME", "ACME", "jdoe", "HQ"}; }
    bool sendRequest(const std::string& url) override
    {
        urls.push_back(url);
        return m_requestSucceeds;
    }
    // The prefix keeps the kind of message, so one list shows which call was made and in what
    // order.
    void showInformation(const std::string& text) override { messages.push_back("Information: " + text); }
    void showError(const std::string& text) override { messages.push_back("Error: " + text); }

    std::vector<std::string> urls;
    std::vector<std::string> messages;

private:
    bool m_requestSucceeds;
};

struct CommandLine {
    std::vector<std::string> arguments;
    const char* urlStart; // nullptr: the usage text instead of a request
    bool showsOutcome;
};

class CommandLineRules : public testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineRules, PortAndShowResultSwitch)
{
    const auto& [arguments, urlStart, showsOutcome] = GetParam();
    FakePlatform platform;
    EXPECT_EQ(runScanRequest(arguments, platform), 0);
    if (!urlStart) {
        EXPECT_THAT(platform.urls, IsEmpty());
        // Stops the test on a mismatch, because the next line reads element 0.
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_TRUE(platform.messages[0].starts_with("Information: Orvalis client 3.5.2"));
        return;
    }
    ASSERT_EQ(platform.urls.size(), 1u);
    EXPECT_TRUE(platform.urls[0].starts_with(urlStart)) << platform.urls[0];
    EXPECT_EQ(platform.messages.size(), showsOutcome ? 1u : 0u);
}

// The switch counts as the second or third argument, whatever its letter case, but not as the
// fourth. When it stands second, a following 8080 is not taken as the port and 9524 stays. An
// empty port also gives 9524, and leading zeros are dropped, so 008080 becomes 8080. With the
// server name empty or missing, the usage text appears.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRules,
    testing::Values(CommandLine{{"srv"}, "http://srv:9524/normal?", false},
                    CommandLine{{"srv", "8080"}, "http://srv:8080/normal?", false},
                    CommandLine{{"srv", "/ShowResult"}, "http://srv:9524/normal?", true},
                    CommandLine{{"srv", "8080", "/showresult"}, "http://srv:8080/normal?", true},
                    CommandLine{{"srv", "/showresult", "8080"}, "http://srv:9524/normal?", true},
                    CommandLine{{"srv", "", "/SHOWRESULT"}, "http://srv:9524/normal?", true},
                    CommandLine{{"srv", "8080", "x", "/showresult"}, "http://srv:8080/normal?", false},
                    CommandLine{{"srv", "1"}, "http://srv:1/normal?", false},
                    CommandLine{{"srv", "65535"}, "http://srv:65535/normal?", false},
                    CommandLine{{"srv", "008080"}, "http://srv:8080/normal?", false}, CommandLine{{""}, nullptr, false},
                    CommandLine{{"", "/showresult"}, nullptr, false}, CommandLine{{}, nullptr, false}));

// What WinHTTP, libcurl or Wine would read as some port of their own choosing (WinHTTP takes 0
// for port 80) fails like an unreachable service, and nothing is sent.
class RefusedPort : public testing::TestWithParam<const char*> {};

TEST_P(RefusedPort, FailsWithoutARequest)
{
    // This fake would report success, so the error message can only come from the port being
    // refused.
    FakePlatform platform;
    const std::vector<std::string> arguments{"srv", GetParam(), "/showresult"};
    EXPECT_EQ(runScanRequest(arguments, platform), 0);
    EXPECT_THAT(platform.urls, IsEmpty());
    EXPECT_THAT(platform.messages, ElementsAre("Error: Connection to server failed"));
}

// 00 is refused as zero, although leading zeros are fine in front of a real port; 65536 is one
// above the highest port. /showresult2 is not the switch, so it is read as a port and fails.
INSTANTIATE_TEST_SUITE_P(Table, RefusedPort,
                         testing::Values("0", "00", "65536", "99999999999999999999", "-1", "+20501", " 80", "80 ", "8o",
                                         "0x50", "abc", "not a port", "/showresult2", "\xD9\xA8"));

TEST(ScanRequestOutcome, IsShownOnlyWithTheSwitch)
{
    const std::vector<std::string> withSwitch{"srv", "/showresult"};
    const std::vector<std::string> withoutSwitch{"srv"};

    FakePlatform succeeding(true);
    runScanRequest(withSwitch, succeeding);
    EXPECT_THAT(succeeding.messages, ElementsAre("Information: Connection to server succeeded"));

    FakePlatform failing(false);
    runScanRequest(withSwitch, failing);
    EXPECT_THAT(failing.messages, ElementsAre("Error: Connection to server failed"));

    FakePlatform silentFailure(false);
    runScanRequest(withoutSwitch, silentFailure);
    EXPECT_THAT(silentFailure.messages, IsEmpty());
}

TEST(ScanRequestOutcome, AFailureThatEscapesEndsQuietlyWithStatusZero)
{
    // Even with the switch given, the exception must lead to no message. FAIL() returns without a
    // value, so it fits only the void overrides; sendRequest has to return something instead.
    class ThrowingPlatform final : public TriggerPlatform {
        ScanFacts gatherFacts() override { throw std::runtime_error("no system"); }
        bool sendRequest(const std::string&) override { return true; }
        void showInformation(const std::string&) override { FAIL(); }
        void showError(const std::string&) override { FAIL(); }
    } platform;
    const std::vector<std::string> arguments{"srv", "/showresult"};
    EXPECT_EQ(runScanRequest(arguments, platform), 0);
}

} // namespace
} // namespace orv::trigger
