// Connection strings come from the settings file and from the installer's arguments.

#include "database/connection_string.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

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
    return 0;
}
