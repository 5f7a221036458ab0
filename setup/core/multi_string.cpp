/*
 * Takes the front string off a shrinking view until an empty string or the end of the data,
 * copying each one.
 */
#include "core/multi_string.h"

namespace orv::setup {

std::vector<std::string> splitMultiString(std::string_view data)
{
    std::vector<std::string> strings;
    while (!data.empty() && data.front() != '\0') {
        const auto end = data.find('\0');
        strings.emplace_back(data.substr(0, end));
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    }
    return strings;
}

} // namespace orv::setup
