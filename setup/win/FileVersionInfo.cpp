/*
 * Loads a file's whole version resource into memory once, then answers string lookups from that
 * copy without going back to the file. A failed load leaves the size at 0, and lookups then return
 * empty strings.
 */
#include "win/FileVersionInfo.h"

#include "core/version_resource.h"

#include <windows.h>

#include <climits>
#include <cstring>

namespace orv::setup {

TVersionInfo::TVersionInfo(const char* fileName)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(fileName, &ignored);
    if (size == 0 || size > static_cast<DWORD>(INT_MAX))
        return;
    m_data.resize(size);
    if (GetFileVersionInfoA(fileName, 0, size, m_data.data()))
        m_size = static_cast<std::int32_t>(size);
}

std::string TVersionInfo::value(std::string_view keyName) const
{
    if (m_size <= 0)
        return {};
    void* translation = nullptr;
    UINT translationLength = 0;
    // Each translation is a language and code page pair of two WORDs, so fewer than 4 bytes means
    // there is no complete pair to build the path from.
    if (!VerQueryValueA(m_data.data(), "\\VarFileInfo\\Translation", &translation, &translationLength)
        || translationLength < 2 * sizeof(WORD))
        return {};
    WORD languageAndCodePage[2];
    std::memcpy(languageAndCodePage, translation, sizeof languageAndCodePage);
    const auto path = stringFileInfoPath(languageAndCodePage[0], languageAndCodePage[1], keyName);
    void* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(m_data.data(), path.c_str(), &text, &length) || !text)
        return {};
    // The length can count the terminator: "1.2" may come back as 4 and is cut to 3 characters.
    return std::string(static_cast<const char*>(text), strnlen(static_cast<const char*>(text), length));
}

std::string TVersionInfo::value(int keyIndex) const
{
    const auto keyName = versionKeyName(keyIndex);
    return keyName.empty() ? std::string() : value(keyName);
}

} // namespace orv::setup
