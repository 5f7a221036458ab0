// Connection strings come from the settings file and from the installer's arguments.

#include "database/connection_string.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using orv::database::BraceReading;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// An ODBC connection string as a driver reading braces so takes it apart; nullopt where it would
// refuse it. Doubled: Microsoft's drivers, FreeTDS 1.4. UpToBraceSemicolon: FreeTDS 1.3.
std::optional<Pairs> driverReading(std::string_view text, BraceReading reading)
{
    Pairs pairs;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ';') {
            ++i;
            continue;
        }
        const auto equals = text.find('=', i);
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::string value;
        std::size_t end = equals + 1;
        if (end < text.size() && text[end] == '{') {
            ++end;
            for (;;) {
                const auto close = text.find('}', end);
                if (close == std::string_view::npos)
                    return std::nullopt;
                const bool last = close + 1 == text.size() || text[close + 1] == ';';
                if (reading == BraceReading::UpToBraceSemicolon) {
                    value += text.substr(end, close + 1 - end);
                    end = close + 1;
                    if (last) {
                        value.pop_back();
                        break;
                    }
                    continue;
                }
                value += text.substr(end, close - end);
                if (last) {
                    end = close + 1;
                    break;
                }
                if (text[close + 1] != '}')
                    return std::nullopt;
                value += '}';
                end = close + 2;
            }
        } else {
            const auto semicolon = text.find(';', end);
            const auto stop = semicolon == std::string_view::npos ? text.size() : semicolon;
            value = text.substr(end, stop - end);
            end = stop;
        }
        pairs.emplace_back(std::string(text.substr(i, equals - i)), std::move(value));
        i = end;
    }
    return pairs;
}

// The four values of a logon, cut from the input at its zero bytes.
std::array<std::string, 4> valuesOf(std::string_view text)
{
    std::array<std::string, 4> values;
    for (std::size_t field = 0; field < values.size(); ++field) {
        const auto cut = text.find('\0');
        values[field] = std::string(text.substr(0, cut));
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto pairs = orv::database::parseOleDbConnectionString(text)) {
        // Every value read back must survive being written and read again.
        for (const auto& pair : *pairs) {
            const auto again =
                orv::database::parseOleDbConnectionString("Password=" + orv::database::oleDbValue(pair.value));
            if (!again || again->size() != 1 || again->front().value != pair.value)
                std::abort();
        }
    }
    // Each kind of driver is told encryption in words of its own.
    for (const char* driver : {"ODBC Driver 18 for SQL Server", "SQL Server Native Client 11.0", "FreeTDS"})
        (void)orv::database::oleDbToOdbc(text, driver);

    // A logon's values, however they read, reach the driver as exactly these keywords and values,
    // or are refused: none can end its value early and add a keyword.
    const auto [server, database, user, password] = valuesOf(text);
    using orv::database::oleDbValue;
    const std::string oleDb = "Provider=SQLOLEDB.1;Initial Catalog=" + oleDbValue(database)
                              + ";Data Source=" + oleDbValue(server) + ";Password=" + oleDbValue(password)
                              + ";User ID=" + oleDbValue(user) + ";";
    const Pairs expected{{"Driver", "FreeTDS"}, {"Database", database}, {"Server", server},        {"PWD", password},
                         {"UID", user},         {"TDS_Version", "7.4"}, {"ClientCharset", "UTF-8"}};
    for (const auto reading : {BraceReading::Doubled, BraceReading::UpToBraceSemicolon, BraceReading::Unknown}) {
        const auto odbc = orv::database::oleDbToOdbc(oleDb, "FreeTDS", reading);
        if (!odbc) {
            if (!orv::database::unreadableValueKeyword(oleDb, reading))
                std::abort();
            continue;
        }
        const auto readers = reading == BraceReading::Unknown
                                 ? std::vector{BraceReading::Doubled, BraceReading::UpToBraceSemicolon}
                                 : std::vector{reading};
        for (const auto reader : readers) {
            if (driverReading(odbc->connectionString, reader) != expected)
                std::abort();
        }
    }
    return 0;
}
