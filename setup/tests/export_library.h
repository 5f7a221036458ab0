/*
 * Loads orvsetup.dll for the lifetime of one object and hands out its exports as typed pointers,
 * which must not be called once that object is gone.
 */
#pragma once

#include "orvsetup.h"

#include <windows.h>

#include <stdexcept>

namespace orv::setup {

// orvsetup.dll loaded the way an installer loads it, its exports bound by ordinal.
class ExportLibrary {
public:
    ExportLibrary() : m_module(LoadLibraryW(ORVSETUP_PATH))
    {
        if (!m_module)
            throw std::runtime_error("orvsetup.dll can't be loaded");
    }
    ~ExportLibrary() { FreeLibrary(m_module); }
    ExportLibrary(const ExportLibrary&) = delete;
    ExportLibrary& operator=(const ExportLibrary&) = delete;

    // Function is a plain function type and is not checked against the export. An ordinal that the
    // DLL lacks gives null.
    template <typename Function>
    Function* byOrdinal(WORD ordinal) const
    {
        return reinterpret_cast<Function*>(
            reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(ordinal))));
    }
    void* byName(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(m_module, name)); }

private:
    HMODULE m_module;
};

} // namespace orv::setup
