#pragma once

#include <windows.h>

namespace orv::win {

// A system library loaded for the lifetime of this object, for functions that older Windows
// versions may lack and that are therefore bound at run time by name. A library or function
// that is missing is reported as null, never as an error.
class DynamicLibrary {
public:
    explicit DynamicLibrary(const wchar_t* name) : m_module(LoadLibraryW(name)) {}
    ~DynamicLibrary()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    template <typename Function>
    Function* function(const char* name) const
    {
        if (!m_module)
            return nullptr;
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }

private:
    HMODULE m_module;
};

} // namespace orv::win
