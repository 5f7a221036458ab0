#include "core/samba_config.h"

#include "text/ascii.h"
#include "text/trim.h"

#include <cctype>

namespace orv::trigger {
namespace {

// Samba ignores case and blanks in section and parameter names ("Work Group" is "workgroup").
std::string normalisedName(std::string_view name)
{
    std::string result;
    for (const char c : name) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            result += asciiLower(c);
    }
    return result;
}

// Takes the next logical line off the front of text: a physical line ending in a backslash
// continues on the next one.
std::string takeLogicalLine(std::string_view& text)
{
    std::string line;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view physical = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (physical.ends_with('\r'))
            physical.remove_suffix(1);
        if (!physical.ends_with('\\')) {
            line += physical;
            break;
        }
        physical.remove_suffix(1);
        line += physical;
    }
    return line;
}

} // namespace

std::optional<std::string> sambaWorkgroup(std::string_view configuration)
{
    std::optional<std::string> workgroup;
    bool inGlobal = true; // parameters before the first section header are global
    while (!configuration.empty()) {
        const std::string logical = takeLogicalLine(configuration);
        const auto line = trimBlanksAndControls(std::string_view(logical));
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            inGlobal = close != std::string_view::npos && normalisedName(line.substr(1, close - 1)) == "global";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGlobal || equals == std::string_view::npos || normalisedName(line.substr(0, equals)) != "workgroup")
            continue;
        const auto value = trimBlanksAndControls(line.substr(equals + 1));
        workgroup = value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
    return workgroup;
}

} // namespace orv::trigger
