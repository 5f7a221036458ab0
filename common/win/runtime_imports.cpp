// Windows functions newer than Windows XP that the MinGW runtime linked into every program calls,
// bound at run time here instead of imported: winpthread, behind the C++ library's threads and
// locks, calls GetTickCount64 (Windows Vista). Defining the import slot the runtime calls through
// keeps the linker from importing the system's function, so the program still loads on XP.
// Linked as an object file, never from an archive, so that it is there before winpthread asks.

#include "time/tick_count_extender.h"

#include <windows.h>

#include <atomic>

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

orv::TickCountExtender tickCountExtender;

ULONGLONG WINAPI extendedTickCount()
{
    return tickCountExtender.extend(GetTickCount());
}

std::atomic<TickCount64Function> boundGetTickCount64{nullptr};

ULONGLONG WINAPI getTickCount64()
{
    TickCount64Function function = boundGetTickCount64.load();
    if (!function) {
        function = reinterpret_cast<TickCount64Function>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
        if (!function)
            function = &extendedTickCount;
        boundGetTickCount64.store(function);
    }
    return function();
}

} // namespace

#if defined(__i386__)
extern "C" TickCount64Function runtimeGetTickCount64Slot __asm__("__imp__GetTickCount64@0");
#else
extern "C" TickCount64Function runtimeGetTickCount64Slot __asm__("__imp_GetTickCount64");
#endif
TickCount64Function runtimeGetTickCount64Slot = &getTickCount64;
