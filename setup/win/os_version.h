#pragma once

#include <string>

namespace orv::setup {

// The edition line of the running Windows; "Unknown OS" when its version can't be read.
std::string OsEditionString();

} // namespace orv::setup
