/*
 * Answers two questions about the local machine by asking Windows directly, each call on its own
 * and with nothing cached.
 */
#include "win/workstation.h"

#include "win/dynamic_library.h"

#include <windows.h>
#include <lm.h>

namespace orv::win {

bool isNtPlatform()
{
    OSVERSIONINFOW version{};
    // GetVersionExW fails unless the structure's size is filled in first, and a failed call counts
    // as not NT.
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::wstring workstationLanGroup()
{
    using NetWkstaGetInfoFunction = NET_API_STATUS WINAPI(LMSTR, DWORD, LPBYTE*);
    using NetApiBufferFreeFunction = NET_API_STATUS WINAPI(LPVOID);
    const DynamicLibrary netapi(L"NETAPI32.DLL");
    const auto getInfo = netapi.function<NetWkstaGetInfoFunction>("NetWkstaGetInfo");
    const auto freeBuffer = netapi.function<NetApiBufferFreeFunction>("NetApiBufferFree");
    if (!getInfo || !freeBuffer)
        return {};
    LPBYTE buffer = nullptr;
    if (getInfo(nullptr, 100, &buffer) != NERR_Success || !buffer)
        return {};
    const auto* info = reinterpret_cast<const WKSTA_INFO_100*>(buffer);
    // The name lives inside the buffer, so it is copied out before freeBuffer releases it; a null
    // name becomes an empty one.
    std::wstring group = info->wki100_langroup ? info->wki100_langroup : L"";
    freeBuffer(buffer);
    return group;
}

} // namespace orv::win
