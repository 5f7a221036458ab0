#pragma once

#include "odbc/database_session.h"

#include <chrono>
#include <memory>

namespace orv::setup {

// How long a session waits for the server. Both always hold, so that a server that accepts the
// connection and never answers cannot hold the installer for ever.
struct SessionTimeouts {
    std::chrono::seconds login{30};
    std::chrono::seconds query{1800};
};

// A DatabaseSession over ODBC's Unicode functions (Windows' odbc32, unixODBC elsewhere).
class OdbcSession final : public DatabaseSession {
public:
    // Connects with an ODBC connection string (UTF-8) without ever prompting. A string longer
    // than ODBC can be handed is refused rather than cut.
    explicit OdbcSession(std::string_view connectionString, SessionTimeouts timeouts = {});
    ~OdbcSession() override;
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    std::optional<ResultRow> queryFirstRow(std::string_view sql, std::span<const std::string> parameters = {}) override;
    void execute(std::string_view sql, std::span<const std::string> parameters = {}) override;

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

} // namespace orv::setup
