#pragma once

#include <string_view>
#include <vector>

namespace orv::setup {

// Cuts a SQL script into statements at every word GO (any letter case) that stands as a word
// of its own outside quoted text ('...', "...", [...]) and outside comments (-- and /* */,
// which nest as in T-SQL);
// it need not stand on a line of its own. GO belongs to no statement, and statements holding
// only white space are dropped. The views point into script.
std::vector<std::string_view> splitAtGo(std::string_view script);

} // namespace orv::setup
