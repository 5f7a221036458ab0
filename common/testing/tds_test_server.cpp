/*
 * Runs a Python script as a child process and talks to it over two channels: a socket pair for
 * one-line commands and answers, and a log file that the child is told to write and the parent
 * reads back. The constructor creates the temporary files and calls start(), which waits for the
 * port line. expect() and clearRules() go through command() and readLine() and need a running
 * child, while the log readers do not. An m_pid above 0 marks a started child that has not been
 * reaped, and m_control is open just as long.
 */
#include "testing/tds_test_server.h"

#ifndef _WIN32

#include "testing/tds_request_log.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace orv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// mkstemps replaces the six X in place and creates the file, so the name is taken from then on.
// The caller has to remove the file.
std::string temporaryFile(const std::string& suffix)
{
    std::string path = (std::filesystem::temp_directory_path() / "orv-tds-XXXXXX").string() + suffix;
    const int fd = mkstemps(path.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file: " + std::string(std::strerror(errno)));
    close(fd);
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TdsTestServer::TdsTestServer(TdsServerOptions options)
    : m_options(std::move(options)), m_logPath(temporaryFile(".jsonl")), m_errorPath(temporaryFile(".err")),
      m_port(m_options.port)
{
    try {
        if (!m_options.expectJson.empty()) {
            // In a file rather than on standard input, so that a restarted server has them too.
            m_expectPath = temporaryFile(".json");
            // The temporary stream is destroyed at the end of this statement, so the rules are
            // flushed and the file closed before start() hands its path to the child.
            std::ofstream(m_expectPath, std::ios::binary) << m_options.expectJson;
        }
        start();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the files are
        // removed here as well. m_expectPath may be empty; std::remove then just fails, which is
        // ignored.
        for (const auto& path : {m_logPath, m_errorPath, m_expectPath})
            std::remove(path.c_str());
        throw;
    }
}

TdsTestServer::~TdsTestServer()
{
    stop();
    for (const auto& path : {m_logPath, m_errorPath, m_expectPath})
        std::remove(path.c_str());
}

std::string TdsTestServer::address() const
{
    return "127.0.0.1," + std::to_string(m_port);
}

std::string TdsTestServer::odbcConnectionString() const
{
    return "Driver=" + freeTdsDriverPath() + ";Server=" + address() + ";Database=" + m_options.database
           + ";UID=" + m_options.login + ";PWD=" + m_options.password + ";TDS_Version=7.4;ClientCharset=UTF-8";
}

// On the first start m_port is the port of the options, where 0 asks for a free one; afterwards it
// holds the port the child reported, so a restart asks for that same one. A call while the child
// is still held does nothing.
void TdsTestServer::start()
{
    if (m_pid > 0)
        return;
    std::vector<std::string> arguments{ORV_PYTHON3,
                                       "-B", // no bytecode caches in the source tree
                                       ORV_TDS_TEST_SERVER,
                                       "--port",
                                       std::to_string(m_port),
                                       "--login",
                                       m_options.login,
                                       "--password",
                                       m_options.password,
                                       "--database",
                                       m_options.database,
                                       "--tds-version",
                                       m_options.tdsVersion,
                                       "--product-version",
                                       m_options.productVersion,
                                       "--log",
                                       m_logPath};
    const std::pair<const char*, const std::string*> files[] = {
        {"--schema", &m_options.schemaFile}, {"--data", &m_options.dataFile}, {"--expect", &m_expectPath}};
    for (const auto& [option, path] : files) {
        if (!path->empty())
            arguments.insert(arguments.end(), {option, *path});
    }
    if (m_options.utf8Collation)
        arguments.insert(arguments.end(), {"--collation", "utf8"});
    if (m_options.requireEncryption)
        arguments.emplace_back("--require-encryption");
    if (m_options.silent)
        arguments.emplace_back("--silent");
    // The pointers refer into arguments, which must not change from here on. Building the list
    // before fork() leaves the child nothing to allocate between fork() and execv().
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // One socket for the server's standard input and output: commands go in, "ok" comes back,
    // and a write to a server that is gone fails instead of raising SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    const int errors = open(m_errorPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t child = errors < 0 ? -1 : fork();
    if (child == 0) {
        dup2(ends[1], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached when execv() fails. _exit skips the exit handlers and stdio buffers copied from
        // the parent, which then sees the socket close and gets an empty line from readLine().
        _exit(127);
    }
    // With this end still open here, the parent would get no end-of-file when the child dies and
    // would wait out the full time limit.
    close(ends[1]);
    if (errors >= 0)
        close(errors);
    if (child < 0) {
        close(ends[0]);
        throw std::runtime_error("cannot start the TDS test server");
    }
    m_pid = child;
    m_control = ends[0];
    m_received.clear();
    const std::string line = readLine(10000);
    // "port 51234" passes and gives 51234 below; an empty line, from a time-out or a dead child,
    // fails. stop() comes before the error file is read, so that the child has finished writing
    // it.
    if (line.rfind("port ", 0) != 0) {
        stop();
        throw std::runtime_error("the TDS test server did not start: " + readFile(m_errorPath));
    }
    m_port = std::stoi(line.substr(5));
}

void TdsTestServer::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    // waitpid returns 0 while the child still runs, and reaps it once it has ended, so no zombie
    // is left. After 5 s SIGKILL takes over from SIGTERM, and the wait that follows may block.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(m_control);
    m_control = -1;
    m_pid = -1;
}

// Returns the next line without its newline, or an empty string on time-out, end-of-file or error.
// Bytes after the newline stay in m_received for the next call.
std::string TdsTestServer::readLine(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto end = m_received.find('\n');
        if (end != std::string::npos) {
            std::string line = m_received.substr(0, end);
            m_received.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{m_control, POLLIN, 0};
        // The limit covers the whole line, so the time left is worked out anew each round. poll
        // takes a negative time-out as forever, hence no call once nothing is left.
        const int ready = left > 0 ? poll(&entry, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[4096];
        const auto received = ready > 0 ? recv(m_control, buffer, sizeof buffer, 0) : 0;
        if (received <= 0)
            return {};
        m_received.append(buffer, static_cast<std::size_t>(received));
    }
}

std::string TdsTestServer::command(const std::string& line)
{
    if (m_pid <= 0)
        throw std::runtime_error("the TDS test server is stopped");
    const std::string text = line + "\n";
    for (std::size_t sent = 0; sent < text.size();) {
        const auto n = send(m_control, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("the TDS test server does not take commands: " + readFile(m_errorPath));
        sent += static_cast<std::size_t>(n);
    }
    return readLine(10000);
}

void TdsTestServer::expect(const std::string& rulesJson)
{
    std::string oneLine = rulesJson; // a newline would end the command; in JSON it is only a blank
    for (auto& c : oneLine) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    const std::string answer = command("{\"expect\": " + oneLine + "}");
    if (answer != "ok")
        throw std::runtime_error("the TDS test server refused the rules: " + answer);
}

void TdsTestServer::clearRules()
{
    const std::string answer = command("{\"clear\": true}");
    if (answer != "ok")
        throw std::runtime_error("the TDS test server did not clear its rules: " + answer);
}

std::vector<std::string> TdsTestServer::requestLog() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_logPath, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string TdsTestServer::describeRequests() const
{
    std::string text;
    int number = 0;
    for (const auto& line : requestLog()) {
        text += std::to_string(++number) + ". " + requestLogField(line, "kind");
        if (const auto rpc = requestLogField(line, "rpc"); !rpc.empty())
            text += " " + rpc;
        text += ": " + requestLogField(line, "text");
        if (const auto params = rawRequestLogField(line, "params"); !params.empty() && params != "[]")
            text += " " + params;
        // A JSON null comes back as the text null and a missing field as an empty string; both
        // mean no error. A full line reads "1. batch: SELECT 1 -> error 50000 (unexpected)".
        if (const auto error = requestLogField(line, "error"); !error.empty() && error != "null")
            text += " -> error " + error;
        if (line.find("\"unexpected\": true") != std::string::npos)
            text += " (unexpected)";
        text += '\n';
    }
    return text.empty() ? "(no requests)\n" : text;
}

std::vector<std::string> TdsTestServer::unexpectedStatements() const
{
    std::vector<std::string> statements;
    for (const auto& line : requestLog()) {
        if (line.find("\"unexpected\": true") != std::string::npos)
            statements.push_back(requestLogField(line, "text"));
    }
    return statements;
}

// Tries the paths in order and returns the first readable one.
std::string freeTdsDriverPath()
{
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
          "/usr/lib/odbc/libtdsodbc.so", "/usr/lib64/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so",
          "/opt/homebrew/lib/libtdsodbc.so"}) {
        if (access(path, R_OK) == 0)
            return path;
    }
    return {};
}

} // namespace orv::testing

#endif
