/*
 * Gathers facts about the running Windows and hands them to osEditionText to be worded. The
 * version record comes first, since its platform and major version decide which further query is
 * made: on NT, the product code for 6, a hotfix key for 4, and neither for others such as 5.1.
 * Without a record the answer is kUnknownOs.
 */
#include "win/os_version.h"

#include "core/os_edition.h"
#include "win/dynamic_library.h"
#include "win/handles.h"

#include <windows.h>

#include <cstring>
#include <optional>

namespace orv::setup {
namespace {

// The extended record, or failing that the basic one; nullopt when the system refuses both.
std::optional<OsVersionRecord> versionRecord()
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // OSVERSIONINFOEXA starts with the fields of OSVERSIONINFOA, so one buffer serves both calls;
    // the size field tells the function which of the two it is given.
    bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
    if (!extended) {
        info = {};
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
            return std::nullopt;
    }
    OsVersionRecord record;
    record.majorVersion = info.dwMajorVersion;
    record.minorVersion = info.dwMinorVersion;
    record.buildNumber = info.dwBuildNumber;
    record.platformId = info.dwPlatformId;
    record.servicePack.assign(info.szCSDVersion, strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
    record.extended = extended;
    // The basic record doesn't fill these two fields.
    if (extended) {
        record.suiteMask = info.wSuiteMask;
        record.productType = info.wProductType;
    }
    return record;
}

// The product code of the edition, asked for version 6.0 whatever the running version;
// nullopt when the function is missing or fails.
std::optional<std::uint32_t> productCode()
{
    using GetProductInfoFunction = BOOL WINAPI(DWORD, DWORD, DWORD, DWORD, PDWORD);
    const win::DynamicLibrary kernel(L"KERNEL32.DLL");
    // Looked up at run time because systems before 6.0 don't export it, and a static import would
    // keep the program from loading there.
    const auto getProductInfo = kernel.function<GetProductInfoFunction>("GetProductInfo");
    DWORD code = 0;
    if (!getProductInfo || !getProductInfo(6, 0, 0, 0, &code))
        return std::nullopt;
    return code;
}

bool hasServicePack6aHotfix()
{
    HKEY key = nullptr;
    const bool opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009", 0,
                      KEY_QUERY_VALUE, &key)
        == ERROR_SUCCESS;
    // Only a key that was really opened is handed over to be closed. One that exists but can't be
    // opened counts as absent.
    const RegistryKey closer(opened ? key : nullptr);
    return opened;
}

} // namespace

std::string OsEditionString()
{
    const auto record = versionRecord();
    if (!record)
        return kUnknownOs;
    OsEditionFacts facts{*record, std::nullopt, false};
    if (record->platformId == VER_PLATFORM_WIN32_NT && record->majorVersion == 6)
        facts.productCode = productCode();
    if (record->platformId == VER_PLATFORM_WIN32_NT && record->majorVersion == 4)
        facts.servicePack6aHotfix = hasServicePack6aHotfix();
    return osEditionText(facts);
}

} // namespace orv::setup
