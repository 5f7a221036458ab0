#pragma once

#include <string>
#include <vector>

namespace orv::testing {

// Reading the request log of the TDS test server (tds_test_server.py): one JSON object a line,
// as Python's json.dumps writes it. Portable, so that tests under Wine read the log too.

// The raw JSON text of a field's value: a string with its quotes, a number, an array... Empty
// when the line has no such field.
std::string rawRequestLogField(const std::string& line, const std::string& name);
// A field's value: a string's text in UTF-8, anything else as it stands.
std::string requestLogField(const std::string& line, const std::string& name);
// The values of the request's parameters, in order, each as requestLogField gives it.
std::vector<std::string> requestLogParameters(const std::string& line);

} // namespace orv::testing
