/*
 * Pulls single fields out of a JSON log line by scanning its text, without building a parse tree.
 * rawRequestLogField finds a key and cuts out its value as written; requestLogField passes that
 * cut through unescapedJson, and requestLogParameters does both for the values inside the params
 * array. The functions keep no state and rely on the spacing of json.dumps, one blank after the
 * colon.
 */
#include "testing/tds_request_log.h"

#include "text/utf8.h"

namespace orv::testing {
namespace {

// A JSON string's text in UTF-8; anything else as it is.
std::string unescapedJson(const std::string& raw)
{
    if (raw.size() < 2 || raw.front() != '"')
        return raw;
    std::string text;
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        if (raw[i] != '\\') {
            text += raw[i];
            continue;
        }
        const char escaped = raw[++i];
        switch (escaped) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'u': {
            auto unit = static_cast<char32_t>(std::stoul(raw.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (unit >= 0xD800 && unit < 0xDC00 && raw.compare(i + 1, 2, "\\u") == 0) {
                const auto low = static_cast<char32_t>(std::stoul(raw.substr(i + 3, 4), nullptr, 16));
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            appendUtf8(text, unit);
            break;
        }
        default: text += escaped; // a quote, a backslash or a slash
        }
    }
    return text;
}

} // namespace

// A key inside a string value has its quotes escaped, so the search finds only real keys.
std::string rawRequestLogField(const std::string& line, const std::string& name)
{
    const std::string key = "\"" + name + "\": ";
    const auto found = line.find(key);
    if (found == std::string::npos)
        return {};
    const auto begin = found + key.size();
    int depth = 0;
    bool inString = false;
    for (auto i = begin; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return line.substr(begin, i + 1 - begin);
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}' || c == ',') {
            // At depth 0 a comma or the object's own closing brace follows a bare value such as 42
            // and is left out; a bracket that brings the depth back to 0 belongs to the value and
            // is kept.
            if (depth == 0)
                return line.substr(begin, i - begin);
            if (c != ',' && --depth == 0)
                return line.substr(begin, i + 1 - begin);
        }
    }
    return line.substr(begin);
}

std::string requestLogField(const std::string& line, const std::string& name)
{
    return unescapedJson(rawRequestLogField(line, name));
}

std::vector<std::string> requestLogParameters(const std::string& line)
{
    const std::string parameters = rawRequestLogField(line, "params");
    const std::string key = "\"value\": ";
    std::vector<std::string> values;
    // The cut starts at the key just found, so the lookup returns this value and not an earlier
    // one.
    for (auto at = parameters.find(key); at != std::string::npos; at = parameters.find(key, at + key.size()))
        values.push_back(requestLogField(parameters.substr(at), "value"));
    return values;
}

} // namespace orv::testing
