/*
 * Looks up values in a result row by column name, with column() as the one lookup behind isNull,
 * text and integer, so a missing column raises DatabaseError in each of them.
 */
#include "odbc/database_session.h"

#include "text/ascii.h"

#include <algorithm>
#include <charconv>

namespace orv::setup {
const ResultRow::Column& ResultRow::column(std::string_view name) const
{
    // The first match wins: of two columns whose names differ only in case, the later one can't be
    // reached.
    const auto found =
        std::ranges::find_if(m_columns, [&](const Column& c) { return equalsIgnoringAsciiCase(c.first, name); });
    if (found == m_columns.end())
        throw DatabaseError("Column '" + std::string(name) + "' not found in the result");
    return *found;
}

bool ResultRow::isNull(std::string_view name) const
{
    return !column(name).second;
}

std::string ResultRow::text(std::string_view name) const
{
    const auto& value = column(name).second;
    if (!value)
        throw DatabaseError("Column '" + std::string(name) + "' is NULL");
    return *value;
}

long long ResultRow::integer(std::string_view name) const
{
    const std::string value = text(name);
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The number must fill the whole text: "12" gives 12, while "12 ", "+12" and "" throw.
    if (error != std::errc() || end != value.data() + value.size())
        throw DatabaseError("'" + value + "' is not a valid integer value");
    return number;
}

} // namespace orv::setup
