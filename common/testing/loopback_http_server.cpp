/*
 * Runs small HTTP servers on loopback for tests, each with a thread that takes one connection at a
 * time. handle() reads the request up to its blank line, records its first line and then sends a
 * fixed reply at once, trickles it byte by byte, or holds the connection without answering. Waits
 * are cut into steps of 50 ms so that the thread notices m_stopping soon. m_mutex guards the
 * request lines, which a test may read while the thread runs.
 */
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
void closeSocket(Socket s)
{
    closesocket(s);
}
int pollSockets(pollfd* fds, unsigned long count, int timeoutMs)
{
    return WSAPoll(fds, count, timeoutMs);
}

struct WinsockSession {
    WinsockSession()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockSession() { WSACleanup(); }
};
void ensureWinsock()
{
    // Constructed on first use and kept to the end of the process, so Winsock starts once however
    // many sockets are opened.
    static WinsockSession session;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
// A client that gave up must not end the test with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
void closeSocket(Socket s)
{
    close(s);
}
int pollSockets(pollfd* fds, nfds_t count, int timeoutMs)
{
    return poll(fds, count, timeoutMs);
}
void ensureWinsock()
{}
#endif

Socket toSocket(std::intptr_t handle)
{
    return static_cast<Socket>(handle);
}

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
    // Port 0 from the zeroed address lets the system pick a free port, which getsockname then
    // writes back into address.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 || (listening && listen(s, 16) != 0)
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
    // A timeout and a failed poll both count as not readable; a closed peer counts as readable,
    // and recv then tells.
    return pollSockets(&entry, 1, timeoutMs) > 0;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(int status, std::string reason, std::string body, std::string extraHeaders)
    : LoopbackHttpServer(Reply{status, std::move(reason), std::move(body), std::move(extraHeaders)}, true)
{}

LoopbackHttpServer LoopbackHttpServer::silent()
{
    // The returned object is built in place (C++17), so the this pointer its thread has captured
    // stays valid.
    return LoopbackHttpServer(Reply{}, false);
}

LoopbackHttpServer LoopbackHttpServer::trickling(Trickle from, std::chrono::milliseconds interval)
{
    return LoopbackHttpServer(Reply{200, "OK", std::string(100, 'x'), {}}, true, Pace{from, interval});
}

LoopbackHttpServer LoopbackHttpServer::tricklingKeptAlive(std::chrono::milliseconds interval)
{
    return LoopbackHttpServer(Reply{200, "OK", std::string(1'000'000, 'x'), {}, true}, true,
                              Pace{Trickle::BodyAfterItsFirstByte, interval});
}

LoopbackHttpServer::LoopbackHttpServer(Reply reply, bool answers, std::optional<Pace> pace)
    : m_reply(std::move(reply)), m_answers(answers), m_pace(pace),
      m_listener(static_cast<std::intptr_t>(bindLoopback(true, m_port)))
{
    // Started last, when the listener and the reply are ready; the port takes connections before
    // the constructor returns.
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Joining first means the thread no longer uses the listener or adds held connections while
    // they are closed.
    m_stopping = true;
    m_thread.join();
    closeSocket(toSocket(m_listener));
    for (const auto connection : m_heldConnections)
        closeSocket(toSocket(connection));
}

std::vector<std::string> LoopbackHttpServer::requestLines() const
{
    std::lock_guard lock(m_mutex);
    return m_requestLines;
}

std::uint16_t LoopbackHttpServer::closedPort()
{
    std::uint16_t port = 0;
    // Bound but never listening, then closed: the number was free, and a connection to it is
    // refused unless something else takes the port.
    closeSocket(bindLoopback(false, port));
    return port;
}

void LoopbackHttpServer::serve()
{
    while (!m_stopping) {
        if (!waitReadable(toSocket(m_listener), 50))
            continue;
        const Socket connection = accept(toSocket(m_listener), nullptr, nullptr);
        if (connection != kNoSocket)
            handle(static_cast<std::intptr_t>(connection));
    }
}

void LoopbackHttpServer::handle(std::intptr_t handle)
{
    const Socket connection = toSocket(handle);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !m_stopping) {
        if (!waitReadable(connection, 50))
            continue;
        const auto received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before any reply, so a test whose client has its answer finds the line here.
        // Without a line break, as when the client closed early, all that came is kept.
        m_requestLines.push_back(request.substr(0, request.find("\r\n")));
        if (!m_answers) {
            // Left open until the destructor, so the client sees neither an answer nor a close.
            m_heldConnections.push_back(handle);
            return;
        }
    }
    const std::string statusLine = "HTTP/1.1 " + std::to_string(m_reply.status) + " " + m_reply.reason + "\r\n";
    // extraHeaders is put in as it stands, so each header in it must end with its own line break.
    const std::string head = statusLine + "Content-Length: " + std::to_string(m_reply.body.size()) + "\r\n"
                             + m_reply.extraHeaders + (m_reply.keepsAlive ? "" : "Connection: close\r\n") + "\r\n";
    const std::string response = head + m_reply.body;
    if (m_pace) {
        // Indexed by Trickle, so the order must match its values. For status 200, reason OK, 100
        // bytes of body and no extra headers, closing the connection, the starts are 0, 17, 59 and
        // 60.
        const std::size_t partStarts[] = {0, statusLine.size(), head.size(), head.size() + 1};
        trickle(handle, response, partStarts[static_cast<int>(m_pace->from)]);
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
        // Slept in steps of 50 ms, so an interval of 120 ms comes to about 150 ms.
        const auto due = std::chrono::steady_clock::now() + m_pace->interval;
        while (!m_stopping && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (m_stopping || send(connection, response.data() + next, 1, kSendFlags) <= 0)
            return;
    }
}

// Each server has a thread and port of its own, so a slow one does not hold up the others.
SlowServices::SlowServices(std::chrono::milliseconds interval)
    : m_silent(LoopbackHttpServer::silent()),
      m_statusLine(LoopbackHttpServer::trickling(LoopbackHttpServer::Trickle::StatusLine, interval)),
      m_headers(LoopbackHttpServer::trickling(LoopbackHttpServer::Trickle::Headers, interval)),
      m_body(LoopbackHttpServer::trickling(LoopbackHttpServer::Trickle::Body, interval)),
      m_bodyKeptAlive(LoopbackHttpServer::tricklingKeptAlive(interval))
{}

std::map<std::string, std::uint16_t> SlowServices::ports() const
{
    return {{"silent", m_silent.port()},
            {"status line", m_statusLine.port()},
            {"headers", m_headers.port()},
            {"body", m_body.port()},
            {"body, kept alive", m_bodyKeptAlive.port()}};
}

} // namespace orv::testing
