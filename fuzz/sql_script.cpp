// Installer scripts and connection strings come from outside the library.

#include "core/script_splitter.h"
#include "sqlserver/sqlprobes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Every statement is a piece of the script, in order, never overlapping.
    const char* previousEnd = text.data();
    for (const std::string_view statement : orv::setup::splitAtGo(text)) {
        if (statement.data() < previousEnd || statement.data() + statement.size() > text.data() + text.size())
            std::abort();
        previousEnd = statement.data() + statement.size();
    }
    const auto split = text.find('\0');
    if (split != std::string::npos) {
        const std::string value = orv::setup::GetConnectionStringValue(text.substr(0, split), text.substr(split + 1));
        if (value.size() > split || value.find(';') != std::string::npos)
            std::abort();
    }
    return 0;
}
