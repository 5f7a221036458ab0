#include "platform/win/scan_facts.h"

#include "text/trim.h"
#include "win/com.h"
#include "win/text_conversion.h"
#include "win/workstation.h"

#include <windows.h>
#include <iads.h>

namespace orv::trigger {
namespace {

using SystemInfo = win::ComRef<IADsADSystemInfo>;
using ReadProperty = HRESULT (STDMETHODCALLTYPE IADsADSystemInfo::*)(BSTR*);

std::optional<std::wstring> systemInfoProperty(const SystemInfo& info, ReadProperty read)
{
    win::BString value;
    if (!info || FAILED((info.get()->*read)(value.out())))
        return std::nullopt;
    return value.text();
}

std::optional<std::string> ansi(const std::optional<std::wstring>& text)
{
    return text ? win::wideToAnsi(*text) : std::nullopt;
}

std::optional<std::wstring> computerName()
{
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &length))
        return std::nullopt;
    return std::wstring(buffer, length);
}

std::wstring defaultDomainName()
{
    constexpr const wchar_t* kWinlogonKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kWinlogonKey, L"DefaultDomainName", RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS || size < sizeof(wchar_t))
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kWinlogonKey, L"DefaultDomainName", RRF_RT_REG_SZ, nullptr, value.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// The domain when the directory service names none: the workstation's LAN group, then the
// last logon domain Winlogon remembers, then "unknown".
std::wstring fallbackDomain()
{
    if (win::isNtPlatform()) {
        if (auto group = win::workstationLanGroup(); !group.empty())
            return group;
    }
    if (auto name = defaultDomainName(); !name.empty())
        return name;
    return std::wstring(kUnknownDomain.begin(), kUnknownDomain.end());
}

std::string domain(const SystemInfo& info)
{
    auto name = systemInfoProperty(info, &IADsADSystemInfo::get_DomainShortName);
    if (!name || name->empty())
        name = fallbackDomain();
    return win::wideToAnsi(*name).value_or("Unknown");
}

// Expands an environment reference such as %USERNAME%; a reference to an unset variable comes
// back unchanged, and if the expansion itself fails the reference is used as it stands.
std::wstring expandReference(const wchar_t* reference)
{
    constexpr DWORD kBufferLength = 1024;
    wchar_t buffer[kBufferLength];
    const DWORD needed = ExpandEnvironmentStringsW(reference, buffer, kBufferLength);
    if (needed == 0 || needed > kBufferLength)
        return reference;
    return std::wstring(trimBlanksAndControls(std::wstring_view(buffer)));
}

} // namespace

ScanFacts gatherWindowsScanFacts()
{
    const win::ComApartment apartment;
    const auto info = win::createInProcess<IADsADSystemInfo>(CLSID_ADSystemInfo, IID_IADsADSystemInfo);
    ScanFacts facts;
    facts.computer = ansi(computerName());
    facts.domain = domain(info);
    facts.userDomain = ansi(expandReference(L"%USERDOMAIN%"));
    facts.user = ansi(expandReference(L"%USERNAME%"));
    facts.site = ansi(systemInfoProperty(info, &IADsADSystemInfo::get_SiteName));
    return facts;
}

} // namespace orv::trigger
