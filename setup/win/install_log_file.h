#pragma once

#include <string_view>

namespace orv::setup {

// Appends one time-stamped entry to the log file at path, creating the file when it doesn't
// exist, and closes it. False when the entry couldn't be written; a file that couldn't be
// opened is left untouched.
bool appendInstallLogEntry(const char* path, std::string_view text);
// The same at a path in UTF-16, with the time stamp and the text (taken as it stands) in UTF-8.
bool appendUtf8InstallLogEntry(const wchar_t* path, std::string_view text);

} // namespace orv::setup
