#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::setup {

// The strings of a registry multi-string value's data, in stored order: each runs to its
// zero terminator, the first empty string ends the list, and nothing past the end of the data
// is read (a last string without its terminator runs to the end).
std::vector<std::string> splitMultiString(std::string_view data);

} // namespace orv::setup
