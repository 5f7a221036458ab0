#include "testing/loopback_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace orv::testing {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
constexpr int kSendFlags = 0;
void closeSocket(Socket s) { closesocket(s); }
int pollSockets(pollfd* fds, unsigned long count, int timeoutMs) { return WSAPoll(fds, count, timeoutMs); }

struct WinsockSession {
    WinsockSession()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockSession() { WSACleanup(); }
};
void ensureWinsock() { static WinsockSession session; }
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
// A client that gave up must not end the test with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
void closeSocket(Socket s) { close(s); }
int pollSockets(pollfd* fds, nfds_t count, int timeoutMs) { return poll(fds, count, timeoutMs); }
void ensureWinsock() {}
#endif

Socket toSocket(std::intptr_t handle) { return static_cast<Socket>(handle); }

// A socket bound to an ephemeral loopback port; listening when asked.
Socket bindLoopback(bool listening, std::uint16_t& port)
{
    ensureWinsock();
    const Socket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == kNoSocket)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0
        || (listening && listen(s, 16) != 0)
        || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closeSocket(s);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return s;
}

bool waitReadable(Socket s, int timeoutMs)
{
    pollfd entry{};
    entry.fd = s;
    entry.events = POLLIN;
    return pollSockets(&entry, 1, timeoutMs) > 0;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(int status, std::string reason, std::string body, std::string extraHeaders)
    : LoopbackHttpServer(Reply{status, std::move(reason), std::move(body), std::move(extraHeaders)}, true)
{
}

LoopbackHttpServer LoopbackHttpServer::silent() { return LoopbackHttpServer(Reply{}, false); }

LoopbackHttpServer LoopbackHttpServer::trickling(Trickle from, std::chrono::milliseconds interval)
{
    return LoopbackHttpServer(Reply{200, "OK", std::string(100, 'x'), {}}, true, Pace{from, interval});
}

LoopbackHttpServer::LoopbackHttpServer(Reply reply, bool answers, std::optional<Pace> pace)
    : reply_(std::move(reply)), answers_(answers), pace_(pace),
      listener_(static_cast<std::intptr_t>(bindLoopback(true, port_)))
{
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stopping_ = true;
    thread_.join();
    closeSocket(toSocket(listener_));
    for (const auto connection : heldConnections_)
        closeSocket(toSocket(connection));
}

std::vector<std::string> LoopbackHttpServer::requestLines() const
{
    std::lock_guard lock(mutex_);
    return requestLines_;
}

std::uint16_t LoopbackHttpServer::closedPort()
{
    std::uint16_t port = 0;
    closeSocket(bindLoopback(false, port));
    return port;
}

void LoopbackHttpServer::serve()
{
    while (!stopping_) {
        if (!waitReadable(toSocket(listener_), 50))
            continue;
        const Socket connection = accept(toSocket(listener_), nullptr, nullptr);
        if (connection != kNoSocket)
            handle(static_cast<std::intptr_t>(connection));
    }
}

void LoopbackHttpServer::handle(std::intptr_t handle)
{
    const Socket connection = toSocket(handle);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
        if (!waitReadable(connection, 50))
            continue;
        const auto received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    {
        std::lock_guard lock(mutex_);
        requestLines_.push_back(request.substr(0, request.find("\r\n")));
        if (!answers_) {
            heldConnections_.push_back(handle);
            return;
        }
    }
    const std::string statusLine = "HTTP/1.1 " + std::to_string(reply_.status) + " " + reply_.reason + "\r\n";
    const std::string head = statusLine + "Content-Length: " + std::to_string(reply_.body.size()) + "\r\n"
        + reply_.extraHeaders + "Connection: close\r\n\r\n";
    const std::string response = head + reply_.body;
    if (pace_) {
        const std::size_t partStarts[] = {0, statusLine.size(), head.size()};
        trickle(handle, response, partStarts[static_cast<int>(pace_->from)]);
    } else {
        send(connection, response.data(), static_cast<int>(response.size()), kSendFlags);
    }
    closeSocket(connection);
}

void LoopbackHttpServer::trickle(std::intptr_t handle, const std::string& response, std::size_t from)
{
    const Socket connection = toSocket(handle);
    if (from > 0 && send(connection, response.data(), static_cast<int>(from), kSendFlags) <= 0)
        return;
    for (std::size_t next = from; next < response.size(); ++next) {
        const auto due = std::chrono::steady_clock::now() + pace_->interval;
        while (!stopping_ && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (stopping_ || send(connection, response.data() + next, 1, kSendFlags) <= 0)
            return;
    }
}

SlowServices::SlowServices(std::chrono::milliseconds interval)
    : silent_(LoopbackHttpServer::silent()),
      statusLine_(LoopbackHttpServer::trickling(LoopbackHttpServer::Trickle::StatusLine, interval)),
      headers_(LoopbackHttpServer::trickling(LoopbackHttpServer::Trickle::Headers, interval)),
      body_(LoopbackHttpServer::trickling(LoopbackHttpServer::Trickle::Body, interval))
{
}

std::map<std::string, std::uint16_t> SlowServices::ports() const
{
    return {{"silent", silent_.port()},
            {"status line", statusLine_.port()},
            {"headers", headers_.port()},
            {"body", body_.port()}};
}

} // namespace orv::testing
