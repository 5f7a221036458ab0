#pragma once

#include "odbc/database_session.h"

#include <memory>

namespace orv::setup {

// A DatabaseSession over ODBC's Unicode functions (Windows' odbc32, unixODBC elsewhere).
class OdbcSession final : public DatabaseSession {
public:
    // Connects with an ODBC connection string (UTF-8) without ever prompting, giving up after
    // the login time-out when one is given (else the driver's own).
    explicit OdbcSession(std::string_view connectionString, std::optional<int> loginTimeoutSeconds = std::nullopt);
    ~OdbcSession() override;
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    std::optional<ResultRow> queryFirstRow(std::string_view sql, std::span<const std::string> parameters = {}) override;
    void execute(std::string_view sql, std::span<const std::string> parameters = {}) override;

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

} // namespace orv::setup
