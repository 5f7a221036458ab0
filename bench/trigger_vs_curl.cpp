// Whole-process time of one scan request by orvtrigger against curl sending the same GET to
// the same loopback server. Runs alternate so that machine noise hits both alike; medians are
// compared. Usage: bench_trigger_vs_curl [runs]

#include "measure.h"
#include "testing/child_process.h"
#include "testing/loopback_http_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orv::bench;

namespace {

double timedRun(const std::string& program, const std::vector<std::string>& arguments)
{
    const auto run = orv::testing::runProgram(program, arguments, {}, std::chrono::seconds(30));
    if (run.exitCode != 0 || run.timedOut) {
        std::fprintf(stderr, "%s failed\n", program.c_str());
        std::exit(1);
    }
    return Milliseconds(run.elapsed).count();
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    orv::testing::LoopbackHttpServer server(200, "OK", "accepted");
    const std::string port = std::to_string(server.port());
    const std::string curlUrl = "http://127.0.0.1:" + port + "/normal?comp=PC042&domain=ACME&user=jdoe";

    std::vector<double> trigger;
    std::vector<double> curl;
    for (int i = 0; i < runs; ++i) {
        trigger.push_back(timedRun(ORVTRIGGER_PATH, {"127.0.0.1", port}));
        curl.push_back(timedRun("/usr/bin/curl", {"-s", "-o", "/dev/null", curlUrl}));
    }
    const double triggerMedian = median(trigger);
    const double curlMedian = median(curl);
    std::printf("orvtrigger median %.2f ms, curl median %.2f ms over %d runs each\n", triggerMedian, curlMedian, runs);
    std::printf("ratio orvtrigger/curl: %.2f (goal: at most 1.20)\n", triggerMedian / curlMedian);
    return 0;
}
