#include "platform/win/scan_facts.h"

#include "text/trim.h"
#include "win/com.h"
#include "win/text_conversion.h"
#include "win/workstation.h"

#include <windows.h>
#include <iads.h>

#include <algorithm>
#include <memory>
#include <type_traits>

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

struct RegistryKeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

// Winlogon's last logon domain; empty when it can't be read. A stored text need not end with a
// NUL, so the text ends at the first NUL or at the end of the data.
std::wstring defaultDomainName()
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ,
                      &opened)
        != ERROR_SUCCESS)
        return {};
    const RegistryKey key(opened);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), L"DefaultDomainName", nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key.get(), L"DefaultDomainName", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size)
            != ERROR_SUCCESS
        || type != REG_SZ)
        return {};
    value.resize(size / sizeof(wchar_t));
    value.resize(std::min(value.find(L'\0'), value.size()));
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
