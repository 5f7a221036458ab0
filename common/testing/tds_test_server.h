#pragma once

#ifndef _WIN32

#include <string>
#include <vector>

namespace orv::testing {

struct TdsServerOptions {
    std::string login = "sa";
    std::string password = "Orvalis-Test-1";
    std::string database = "orvalis";
    std::string tdsVersion = "7.4";
    std::string productVersion = "16.0.1000.6";
    bool utf8Collation = false;
    bool requireEncryption = false;
    bool silent = false;
    std::string schemaFile; // empty: no tables
    std::string dataFile;
    std::string expectJson; // the rules as a JSON array text; empty: none
    int port = 0;           // 0: a free one
};

// A stand-in for SQL Server in a child process (tds_test_server.py), for tests that talk to it
// through a real driver. It listens on 127.0.0.1 and logs every request to a temporary file that
// the test reads; see the script for the rules and what it answers without them.
class TdsTestServer {
public:
    // Starts it; throws std::runtime_error with the server's standard error if it does not print
    // its port within 10 s.
    explicit TdsTestServer(TdsServerOptions options = {});
    ~TdsTestServer();
    TdsTestServer(const TdsTestServer&) = delete;
    TdsTestServer& operator=(const TdsTestServer&) = delete;

    int port() const { return m_port; }
    // "127.0.0.1,PORT", as FreeTDS's Server keyword takes it.
    std::string address() const;
    // An ODBC connection string that reaches it through FreeTDS with its login.
    std::string odbcConnectionString() const;

    // Adds rules (a JSON array) before the present ones, and waits until the server has them.
    void expect(const std::string& rulesJson);
    void clearRules();

    // Ends the process; port() stays, and start() starts it again on that port with the rules of
    // the options (not those added since) and empty tables. The log goes on.
    void stop();
    void start();

    // The log's lines, one JSON object per request.
    std::vector<std::string> requestLog() const;
    // One line per request, for failure messages.
    std::string describeRequests() const;
    // The texts of the statements that nothing answered.
    std::vector<std::string> unexpectedStatements() const;

private:
    std::string command(const std::string& line);
    std::string readLine(int timeoutMs);
    void kill();

    TdsServerOptions m_options;
    std::string m_logPath;
    std::string m_expectPath;
    std::string m_errorPath;
    int m_port = 0;
    int m_pid = -1;
    int m_control = -1; // the child's standard input and output
    std::string m_received;
};

// The FreeTDS ODBC driver's path on this machine, or empty.
std::string freeTdsDriverPath();

} // namespace orv::testing

#endif
