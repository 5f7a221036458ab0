#pragma once

#include <windows.h>
#include <ntsecapi.h>

#include <string>
#include <string_view>

namespace orv::setup {

// An 8-bit text as the counted UTF-16 string the LSA functions take. The descriptor points
// into this object, so it lives as long as the call that uses it.
class TLsaUnicodeStr {
public:
    // Throws when the text doesn't fit a counted string (32766 code units).
    explicit TLsaUnicodeStr(std::string_view ansiText);
    TLsaUnicodeStr(const TLsaUnicodeStr&) = delete;
    TLsaUnicodeStr& operator=(const TLsaUnicodeStr&) = delete;

    LSA_UNICODE_STRING* descriptor() { return &m_descriptor; }

private:
    std::wstring m_text;
    LSA_UNICODE_STRING m_descriptor{};
};

} // namespace orv::setup
