#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {

// An HTTP server on 127.0.0.1 for tests of HTTP clients. It records the request line of every
// request and answers each as configured, or accepts and never answers.
class LoopbackHttpServer {
public:
    // Answers every request with this status line, body and extra header lines (each ending
    // in CR LF).
    LoopbackHttpServer(int status, std::string reason, std::string body = {}, std::string extraHeaders = {});
    // Accepts connections and reads requests, but never answers.
    static LoopbackHttpServer silent();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> requestLines() const;

    // A loopback port on which nothing listens, so that connecting is refused.
    static std::uint16_t closedPort();

private:
    struct Reply {
        int status = 0;
        std::string reason;
        std::string body;
        std::string extraHeaders;
    };

    LoopbackHttpServer(Reply reply, bool answers);
    void serve();
    void handle(std::intptr_t connection);

    Reply reply_;
    bool answers_;
    std::uint16_t port_ = 0; // set while listener_ is bound, so declared before it
    std::intptr_t listener_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requestLines_;
    std::vector<std::intptr_t> heldConnections_;
    std::thread thread_;
};

} // namespace orv::testing
