#include "core/scan_request.h"
#include "platform/http_request.h"
#include "testing/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>

namespace orv::trigger {
namespace {

using orv::testing::LoopbackHttpServer;
using ::testing::ElementsAre;

std::string urlFor(std::uint16_t port)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/normal?comp=PC%FC";
}

struct Answer {
    int status;
    const char* reason;
    bool succeeds;
};

class HttpGetOutcome : public ::testing::TestWithParam<Answer> {};

TEST_P(HttpGetOutcome, SucceedsExactlyForA2xxStatusAndFollowsNoRedirect)
{
    LoopbackHttpServer server(GetParam().status, GetParam().reason, "accepted, scanning soon",
                              "Location: http://127.0.0.1:1/elsewhere\r\n");
    EXPECT_EQ(sendHttpGet(urlFor(server.port())), GetParam().succeeds);
    EXPECT_THAT(server.requestLines(), ElementsAre("GET /normal?comp=PC%FC HTTP/1.1"));
}

INSTANTIATE_TEST_SUITE_P(Table, HttpGetOutcome,
                         ::testing::Values(Answer{200, "OK", true}, Answer{204, "No Content", true},
                                           Answer{299, "Custom", true}, Answer{302, "Found", false},
                                           Answer{404, "Not Found", false}, Answer{500, "Server Error", false}));

TEST(HttpGet, FailsWhenTheConnectionIsRefused)
{
    EXPECT_FALSE(sendHttpGet(urlFor(LoopbackHttpServer::closedPort())));
}

TEST(HttpGet, FailsOnAMalformedUrl)
{
    EXPECT_FALSE(sendHttpGet("http://127.0.0.1:notaport/normal?"));
}

// A service that never answers, or sends the status line, the headers or the body a byte every
// 2 s so that no time-out of a single read ever fires (also a million-byte body begun with the
// head on a connection kept alive), is given up at the request's deadline.
// The requests run at once, so that the test waits for one deadline only.
TEST(HttpGet, GivesUpOnASlowServiceAtTheDeadline)
{
    using Clock = std::chrono::steady_clock;
    struct Outcome {
        bool succeeded;
        Clock::duration elapsed;
    };
    const orv::testing::SlowServices services(std::chrono::seconds(2));
    std::map<std::string, std::future<Outcome>> requests;
    for (const auto& [name, port] : services.ports()) {
        requests[name] = std::async(std::launch::async, [url = urlFor(port)] {
            const auto started = Clock::now();
            const bool succeeded = sendHttpGet(url);
            return Outcome{succeeded, Clock::now() - started};
        });
    }
    for (auto& [name, request] : requests) {
        const Outcome outcome = request.get();
        EXPECT_FALSE(outcome.succeeded) << name;
        EXPECT_GE(outcome.elapsed, kRequestTimeout - std::chrono::seconds(1)) << name;
        EXPECT_LT(outcome.elapsed, kConnectTimeout + kRequestTimeout) << name;
    }
}

// What the failure's message is made from: each kind of failure told as itself, by libcurl and
// by WinHTTP alike. The requests run at once, so that the test waits for one time-out only.
TEST(HttpGet, TellsARefusalAnHttpErrorAnUnknownNameAndATimeOutApart)
{
    using Kind = RequestOutcome::Kind;
    LoopbackHttpServer missing(404, "Not Found");
    const LoopbackHttpServer silent = LoopbackHttpServer::silent();
    const std::map<std::string, std::pair<std::string, RequestOutcome>> cases{
        {"refused", {urlFor(LoopbackHttpServer::closedPort()), {Kind::Refused}}},
        {"404", {urlFor(missing.port()), {Kind::Answered, 404}}},
        {"silent", {urlFor(silent.port()), {Kind::TimedOut}}},
        {"unknown name", {"http://no-such-host.invalid:9524/normal?", {Kind::Unresolved}}},
    };
    std::map<std::string, std::future<RequestOutcome>> requests;
    for (const auto& [name, request] : cases)
        requests[name] = std::async(std::launch::async, [url = request.first] { return httpGet(url); });
    for (auto& [name, request] : requests) {
        const RequestOutcome outcome = request.get();
        EXPECT_EQ(outcome.kind, cases.at(name).second.kind) << name;
        EXPECT_EQ(outcome.status, cases.at(name).second.status) << name;
    }
}

} // namespace
} // namespace orv::trigger
