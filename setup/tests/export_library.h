#pragma once

#include "orvsetup.h"

#include <windows.h>

#include <stdexcept>

namespace orv::setup {

// orvsetup.dll loaded the way an installer loads it, its exports bound by ordinal.
class ExportLibrary {
public:
    ExportLibrary() : module_(LoadLibraryW(ORVSETUP_PATH))
    {
        if (!module_)
            throw std::runtime_error("orvsetup.dll can't be loaded");
    }
    ~ExportLibrary() { FreeLibrary(module_); }
    ExportLibrary(const ExportLibrary&) = delete;
    ExportLibrary& operator=(const ExportLibrary&) = delete;

    template <typename Function>
    Function* byOrdinal(WORD ordinal) const
    {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    }
    void* byName(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

private:
    HMODULE module_;
};

} // namespace orv::setup
