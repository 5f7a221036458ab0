#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace orv::setup {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

// An owned kernel handle (token, file), closed when it goes out of scope.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// File functions report failure as INVALID_HANDLE_VALUE rather than null.
inline UniqueHandle adoptFileHandle(HANDLE handle)
{
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

struct RegistryKeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};

using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

// A key opened for reading in the given registry view (0, KEY_WOW64_64KEY or KEY_WOW64_32KEY);
// null when it can't be opened.
inline RegistryKey openKeyForReading(HKEY root, const char* path, REGSAM view = 0)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return nullptr;
    return RegistryKey(key);
}

} // namespace orv::setup
