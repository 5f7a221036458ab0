#pragma once

#include <windows.h>

#include <string>

namespace orv::setup {

// The textual form of a SID in square brackets, such as [S-1-5-32-544]; empty for a SID that
// isn't valid or can't be converted.
std::string SidToBracketedText(PSID sid);

} // namespace orv::setup
