/*
 * Turns a binary SID into bracketed text by one of two routes. SidToBracketedText first turns away
 * null and invalid SIDs, because the helpers read the structure without checking it, and then lets
 * the Windows version choose between the system's conversion and one built from the SID's parts. A
 * failed system conversion gives an empty text and doesn't fall back to the other route.
 */
#include "win/sidfunctions.h"

#include "core/sid_text.h"
#include "win/dynamic_library.h"

#include <array>
#include <memory>
#include <vector>

namespace orv::setup {
namespace {

struct LocalRelease {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};

// Windows 2000 and later convert SIDs themselves.
bool systemConvertsSids()
{
    OSVERSIONINFOA version{};
    // GetVersionExA fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

std::string systemSidText(PSID sid)
{
    using ConvertFunction = BOOL WINAPI(PSID, LPSTR*);
    const win::DynamicLibrary advapi(L"ADVAPI32.DLL");
    // Looked up at run time, so the program can load on a system whose library lacks this export.
    const auto convert = advapi.function<ConvertFunction>("ConvertSidToStringSidA");
    LPSTR text = nullptr;
    if (!convert || !convert(sid, &text) || !text)
        return {};
    // Windows allocates the text for LocalFree; owning it before the string is built frees it even
    // if an append throws.
    const std::unique_ptr<char, LocalRelease> owned(text);
    std::string bracketed = "[";
    bracketed += text;
    bracketed += ']';
    return bracketed;
}

std::string handBuiltSidText(PSID sid)
{
    // For S-1-5-32-544 the authority bytes are 0 0 0 0 0 5 and the sub-authorities 32 and 544.
    const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
    std::array<std::uint8_t, 6> authorityBytes;
    std::copy(std::begin(authority->Value), std::end(authority->Value), authorityBytes.begin());
    std::vector<std::uint32_t> subAuthorities;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    for (UCHAR i = 0; i < count; ++i)
        subAuthorities.push_back(*GetSidSubAuthority(sid, i));
    return handBuiltBracketedSidText(authorityBytes, subAuthorities);
}

} // namespace

std::string SidToBracketedText(PSID sid)
{
    if (!sid || !IsValidSid(sid))
        return {};
    return systemConvertsSids() ? systemSidText(sid) : handBuiltSidText(sid);
}

} // namespace orv::setup
