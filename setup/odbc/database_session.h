#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::setup {

// A failure of the database or its driver, worded as the driver words it.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first row of a query result: column values by name, NULL as nullopt. Text is UTF-8.
class ResultRow {
public:
    using Column = std::pair<std::string, std::optional<std::string>>;

    explicit ResultRow(std::vector<Column> columns) : m_columns(std::move(columns)) {}

    bool isNull(std::string_view name) const;
    // Both throw DatabaseError for a column the row lacks or a NULL value.
    std::string text(std::string_view name) const;
    long long integer(std::string_view name) const;

private:
    const Column& column(std::string_view name) const;

    std::vector<Column> m_columns;
};

// One open connection. Statements run in auto-commit mode; failures throw DatabaseError.
class DatabaseSession {
public:
    virtual ~DatabaseSession() = default;

    // Parameters are bound as Unicode text, in the order of the '?' markers.

    // Runs a query (or batch) and returns the first row of its first result with columns, or
    // nullopt when it has none.
    virtual std::optional<ResultRow> queryFirstRow(std::string_view sql,
                                                   std::span<const std::string> parameters = {}) = 0;
    // Runs a statement (or batch) and consumes every result it produces.
    virtual void execute(std::string_view sql, std::span<const std::string> parameters = {}) = 0;
};

} // namespace orv::setup
