/*
 * Reads a string list from the registry in two queries, the first for type and size, the second
 * for the bytes, which splitMultiString then cuts into strings.
 */
#include "win/registry.h"

#include "core/multi_string.h"
#include "win/handles.h"

#include <stdexcept>

namespace orv::setup {
namespace {

[[noreturn]] void throwUnreadable()
{
    throw std::runtime_error("Cannot Read MULTI_SZ Value/Kann den MULTI_SZ Wert nicht lesen...");
}

} // namespace

std::vector<std::string> ReadMultiStringValue(HKEY root, const char* keyPath, const char* valueName, REGSAM view)
{
    const auto key = openKeyForReading(root, keyPath, view);
    if (!key)
        return {};
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        throwUnreadable();
    if (type != REG_MULTI_SZ)
        throw std::runtime_error("Stringlist expected/ String Liste erwartet...");
    std::string data(size, '\0');
    // An empty value has no bytes to fetch, so the second query is skipped and the split gets an
    // empty text.
    if (size != 0
        && RegQueryValueExA(key.get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size)
               != ERROR_SUCCESS)
        throwUnreadable();
    // The second query writes back how many bytes it stored; cutting to that keeps unused filler
    // out of the split.
    data.resize(size);
    return splitMultiString(data);
}

} // namespace orv::setup
