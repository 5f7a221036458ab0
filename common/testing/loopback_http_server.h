#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {

// An HTTP server on 127.0.0.1 for tests of HTTP clients. It records the request line of every
// request and answers each as configured, accepts and never answers, or answers so slowly that
// no time-out of a single read or write ever fires.
class LoopbackHttpServer {
public:
    // The part of its answer from which a trickling server sends one byte at a time.
    enum class Trickle { StatusLine, Headers, Body, BodyAfterItsFirstByte };

    // Answers every request with this status line, body and extra header lines (each ending
    // in CR LF).
    LoopbackHttpServer(int status, std::string reason, std::string body = {}, std::string extraHeaders = {});
    // Accepts connections and reads requests, but never answers.
    static LoopbackHttpServer silent();
    // Answers "200 OK" with a body of 100 bytes, sending what comes before the given part at once
    // and from there one byte per interval.
    static LoopbackHttpServer trickling(Trickle from, std::chrono::milliseconds interval);
    // Answers "200 OK" declaring a body of 1,000,000 bytes on a connection it keeps open (no
    // "Connection: close"), sends the head with the body's first byte at once and the rest a byte
    // per interval: a client that waits for a buffer's worth, or for the whole body, waits days.
    static LoopbackHttpServer tricklingKeptAlive(std::chrono::milliseconds interval);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return m_port; }
    std::vector<std::string> requestLines() const;

    // A loopback port on which nothing listens, so that connecting is refused.
    static std::uint16_t closedPort();

private:
    struct Reply {
        int status = 0;
        std::string reason;
        std::string body;
        std::string extraHeaders;
        bool keepsAlive = false;
    };
    struct Pace {
        Trickle from;
        std::chrono::milliseconds interval;
    };

    LoopbackHttpServer(Reply reply, bool answers, std::optional<Pace> pace = std::nullopt);
    void serve();
    void handle(std::intptr_t connection);
    void trickle(std::intptr_t connection, const std::string& response, std::size_t from);

    Reply m_reply;
    bool m_answers;
    std::optional<Pace> m_pace;
    std::uint16_t m_port = 0; // set while m_listener is bound, so declared before it
    std::intptr_t m_listener;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
    std::vector<std::intptr_t> m_heldConnections;
    std::thread m_thread;
};

// A service at each kind of slowness a client must bound: one that never answers, ones that send
// the status line, the headers or the body a byte per interval, and one that sends a long body
// that way on a connection kept alive.
class SlowServices {
public:
    explicit SlowServices(std::chrono::milliseconds interval);

    // Each service's port by name: "silent", "status line", "headers", "body", "body, kept alive".
    std::map<std::string, std::uint16_t> ports() const;

private:
    LoopbackHttpServer m_silent;
    LoopbackHttpServer m_statusLine;
    LoopbackHttpServer m_headers;
    LoopbackHttpServer m_body;
    LoopbackHttpServer m_bodyKeptAlive;
};

} // namespace orv::testing
