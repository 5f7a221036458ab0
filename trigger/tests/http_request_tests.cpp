#include "core/scan_request.h"
#include "platform/http_request.h"
#include "testing/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace orv::trigger {
namespace {

using orv::testing::LoopbackHttpServer;
using ::testing::ElementsAre;

std::string urlFor(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/normal?comp=PC%FC"; }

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

TEST(HttpGet, GivesUpOnAServiceThatNeverAnswers)
{
    auto server = LoopbackHttpServer::silent();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(sendHttpGet(urlFor(server.port())));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, kRequestTimeout - std::chrono::seconds(1));
    EXPECT_LT(elapsed, kConnectTimeout + kRequestTimeout);
}

} // namespace
} // namespace orv::trigger
