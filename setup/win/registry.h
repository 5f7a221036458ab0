#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orv::setup {

// The strings of a multi-string registry value, in stored order. A key that can't be opened
// gives no strings; a value that can't be read or isn't a multi-string throws.
std::vector<std::string> ReadMultiStringValue(HKEY root, const char* keyPath, const char* valueName, REGSAM view);

} // namespace orv::setup
