#pragma once

#include <string_view>

namespace orv::schema {

// The statements of schema/sqlite.sql, which create an empty inventory database.
std::string_view sqliteScript();

} // namespace orv::schema
